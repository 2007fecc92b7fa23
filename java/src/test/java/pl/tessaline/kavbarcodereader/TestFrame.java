package pl.tessaline.kavbarcodereader;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;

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
        return parsePgm(Files.readAllBytes(framesDir().resolve(name + ".pgm")));
    }

    /**
     * Where the synthesiser put the symbol's corners in the frame named {@code name}: x0 y0 ... x3
     * y3, the symbol's own top-left, top-right, bottom-right and bottom-left.
     */
    static double[] corners(String name) throws IOException {
        List<String> lines = Files.readAllLines(framesDir().resolve(name + ".corners"), StandardCharsets.US_ASCII);
        double[] corners = new double[8];
        for (int k = 0; k < 4; k++) {
            String[] xy = lines.get(k).trim().split(" ");
            corners[2 * k] = Double.parseDouble(xy[0]);
            corners[2 * k + 1] = Double.parseDouble(xy[1]);
        }
        return corners;
    }

    /**
     * The frame's rows {@code rowStride} bytes apart, after {@code before} bytes and followed by
     * {@code after} more; the gaps are filled with a pattern that no symbol shows.
     */
    byte[] strided(int rowStride, int before, int after) {
        byte[] out = new byte[before + rowStride * (height - 1) + width + after];
        for (int i = 0; i < out.length; i++) {
            out[i] = (byte) ((i / 3) % 2 == 0 ? 0 : 255);
        }
        for (int y = 0; y < height; y++) {
            System.arraycopy(pixels, y * width, out, before + y * rowStride, width);
        }
        return out;
    }

    private static Path framesDir() {
        String dir = System.getProperty("kav.frames");
        if (dir == null) {
            throw new IllegalStateException("system property kav.frames is not set");
        }
        return Path.of(dir);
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
