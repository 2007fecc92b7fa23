package pl.tessaline.kavbarcodereader;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/** A grey frame written by the native frame writer as binary PGM (P5, maxval 255). */
final class TestFrame {
    final int width;
    final int height;
    final byte[] pixels;

    private TestFrame(int width, int height, byte[] pixels) {
        this.width = width;
        this.height = height;
        this.pixels = pixels;
    }

    /** The frame named {@code name} in the directory of the system property kav.frames. */
    static TestFrame load(String name) throws IOException {
        String dir = System.getProperty("kav.frames");
        if (dir == null) {
            throw new IllegalStateException("system property kav.frames is not set");
        }
        return parsePgm(Files.readAllBytes(Path.of(dir, name + ".pgm")));
    }

    /** The same frame with {@code extra} more bytes after its pixels. */
    byte[] pixelsWithTrailing(int extra, byte value) {
        byte[] longer = Arrays.copyOf(pixels, pixels.length + extra);
        Arrays.fill(longer, pixels.length, longer.length, value);
        return longer;
    }

    private static TestFrame parsePgm(byte[] file) throws IOException {
        int[] at = {0};
        if (!"P5".equals(token(file, at))) {
            throw new IOException("not a binary PGM");
        }
        int width = Integer.parseInt(token(file, at));
        int height = Integer.parseInt(token(file, at));
        if (!"255".equals(token(file, at))) {
            throw new IOException("PGM maxval is not 255");
        }
        int start = at[0] + 1; // one whitespace byte ends the header
        int size = width * height;
        if (start + size > file.length) {
            throw new IOException("PGM is shorter than its header says");
        }
        return new TestFrame(width, height, Arrays.copyOfRange(file, start, start + size));
    }

    private static String token(byte[] file, int[] at) {
        while (at[0] < file.length && Character.isWhitespace(file[at[0]])) {
            at[0]++;
        }
        int start = at[0];
        while (at[0] < file.length && !Character.isWhitespace(file[at[0]])) {
            at[0]++;
        }
        return new String(file, start, at[0] - start, StandardCharsets.US_ASCII);
    }
}
