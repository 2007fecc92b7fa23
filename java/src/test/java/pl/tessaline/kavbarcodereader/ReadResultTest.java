package pl.tessaline.kavbarcodereader;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** read(): the result record from byte arrays, direct and heap buffers, strided or packed. */
class ReadResultTest {
    private static final String ASCII = "KAV binding 2024";

    private final List<KavBarcodeReader> opened = new ArrayList<>();

    @BeforeAll
    static void loadLibrary() {
        String library = System.getProperty("kav.lib");
        if (library == null) {
            throw new IllegalStateException("system property kav.lib is not set");
        }
        System.load(library);
    }

    @AfterEach
    void closeReaders() {
        opened.forEach(KavBarcodeReader::close);
    }

    private KavBarcodeReader newReader() {
        KavBarcodeReader reader = KavBarcodeReader.create();
        opened.add(reader);
        return reader;
    }

    private static void assertCornersNear(String frameName, ReadResult result) throws Exception {
        double[] expected = TestFrame.corners(frameName);
        float[] corners = result.getCorners();
        assertEquals(8, corners.length);
        for (int k = 0; k < 4; k++) {
            double d = Math.hypot(corners[2 * k] - expected[2 * k], corners[2 * k + 1] - expected[2 * k + 1]);
            assertTrue(d <= 1.0, frameName + ": corner " + k + " is " + d + " px from where it was put");
        }
    }

    // ---- what a result holds

    @Test
    void byteArrayGivesThePayloadTheFactsAndTheCorners() throws Exception {
        TestFrame frame = TestFrame.load("ascii");
        ReadResult result = newReader().read(frame.pixels, frame.width, frame.height, frame.width);
        assertNotNull(result);
        assertEquals(ASCII, result.getText());
        assertArrayEquals(ASCII.getBytes(StandardCharsets.US_ASCII), result.getBytes());
        assertTrue(result.isCompact());
        assertTrue(result.getLayers() >= 1 && result.getLayers() <= 4);
        assertTrue(result.getDataCodewords() > 0);
        assertTrue(result.getCheckCodewords() > 0);
        assertEquals(0, result.getCorrectedCodewords());
        assertFalse(result.isMirrored());
        assertFalse(result.isInverted());
        assertEquals(2, result.getStage());
        assertTrue(result.getStatus().startsWith("Read data (C 0' L: "), result.getStatus());
        assertTrue(result.getStatus().endsWith("\n #err=0"), result.getStatus());
        assertCornersNear("ascii", result);
    }

    @Test
    void contentFieldsHaveTheirDefaultsForAPlainSymbol() throws Exception {
        TestFrame frame = TestFrame.load("ascii");
        ReadResult result = newReader().read(frame.pixels, frame.width, frame.height, frame.width);
        assertNotNull(result);
        assertTrue(result.getEcis().isEmpty());
        assertFalse(result.isGs1());
        assertFalse(result.isReaderInit());
        assertFalse(result.isRune());
        assertFalse(result.hasStructuredAppend());
        assertEquals(0, result.getStructuredAppendPosition());
        assertEquals(0, result.getStructuredAppendCount());
        assertEquals("", result.getStructuredAppendId());
    }

    @Test
    void aTurnedMirroredSymbolGivesItsOwnCornerOrder() throws Exception {
        TestFrame frame = TestFrame.load("turned");
        ReadResult result = newReader().read(frame.pixels, frame.width, frame.height, frame.width);
        assertNotNull(result);
        assertEquals("turned and mirrored", result.getText());
        assertTrue(result.isMirrored());
        assertCornersNear("turned", result);
    }

    @Test
    void aBinaryPayloadArrivesWhole() throws Exception {
        TestFrame frame = TestFrame.load("binary");
        KavBarcodeReader reader = newReader();
        ReadResult result = reader.read(frame.pixels, frame.width, frame.height, frame.width);
        assertNotNull(result);
        byte[] expected = {'r', 'a', 'w', 0, 1, (byte) 0xFE, (byte) 0xFF, (byte) 0xC3, ' ', 'e', 'n', 'd', 0};
        assertArrayEquals(expected, result.getBytes());
        // Not UTF-8, so its text is its ISO 8859-1 reading, NULs included.
        assertEquals("raw\u0000\u0001\u00fe\u00ff\u00c3 end\u0000", result.getText());
        // recognize() gives the text up to its first NUL, as it always did.
        assertEquals("raw", reader.recognize(frame.pixels, frame.width, frame.height));
    }

    @Test
    void resultsHandOutCopies() throws Exception {
        TestFrame frame = TestFrame.load("ascii");
        ReadResult result = newReader().read(frame.pixels, frame.width, frame.height, frame.width);
        assertNotNull(result);
        result.getBytes()[0] = 'X';
        result.getCorners()[0] = -1000f;
        assertEquals('K', result.getBytes()[0]);
        assertTrue(result.getCorners()[0] > 0f);
        assertThrows(UnsupportedOperationException.class, () -> result.getEcis().clear());
    }

    @Test
    void framesWithoutASymbolGiveNull() throws Exception {
        TestFrame uniform = TestFrame.load("uniform");
        KavBarcodeReader reader = newReader();
        assertNull(reader.read(uniform.pixels, uniform.width, uniform.height, uniform.width));
        assertNull(reader.read(new byte[0], 0, 0, 0));
        assertNull(reader.read(ByteBuffer.allocateDirect(0), 0, 0, 0));
        assertNull(reader.read(new byte[16], 0, 4, 4));
    }

    // ---- buffers, strides and positions

    @Test
    void aDirectBufferOfAStridedFrameIsReadInPlace() throws Exception {
        TestFrame frame = TestFrame.load("ascii");
        int stride = frame.width + 64;
        int before = 100;
        byte[] bytes = frame.strided(stride, before, 0);
        ByteBuffer buffer = ByteBuffer.allocateDirect(bytes.length + 37);
        buffer.put(bytes);
        // The frame lies from the position on, its last row unpadded and the limit right after it.
        buffer.position(before);
        buffer.limit(bytes.length);
        ReadResult result = newReader().read(buffer, frame.width, frame.height, stride);
        assertNotNull(result);
        assertEquals(ASCII, result.getText());
        assertCornersNear("ascii", result);
        assertEquals(before, buffer.position());
        assertEquals(bytes.length, buffer.limit());
    }

    @Test
    void heapBuffersAreReadFromTheirPosition() throws Exception {
        TestFrame frame = TestFrame.load("ascii");
        int stride = frame.width + 3;
        byte[] bytes = frame.strided(stride, 50, 20);
        int length = stride * (frame.height - 1) + frame.width;
        KavBarcodeReader reader = newReader();
        ByteBuffer wrapped = ByteBuffer.wrap(bytes, 50, length);
        ByteBuffer sliced = ByteBuffer.wrap(bytes, 10, bytes.length - 10).slice();
        sliced.position(40);
        ByteBuffer readOnly = ByteBuffer.wrap(bytes).asReadOnlyBuffer();
        readOnly.position(50);
        for (ByteBuffer buffer : new ByteBuffer[] {wrapped, sliced, readOnly}) {
            int position = buffer.position();
            ReadResult result = reader.read(buffer, frame.width, frame.height, stride);
            assertNotNull(result);
            assertEquals(ASCII, result.getText());
            assertEquals(position, buffer.position());
        }
    }

    @Test
    void aStridedByteArrayReadsAsThePackedFrame() throws Exception {
        TestFrame frame = TestFrame.load("turned");
        KavBarcodeReader reader = newReader();
        ReadResult packed = reader.read(frame.pixels, frame.width, frame.height, frame.width);
        ReadResult strided = reader.read(frame.strided(frame.width + 17, 0, 0), frame.width, frame.height,
                frame.width + 17);
        assertNotNull(packed);
        assertNotNull(strided);
        assertArrayEquals(packed.getBytes(), strided.getBytes());
        assertArrayEquals(packed.getCorners(), strided.getCorners());
        assertEquals(packed.getStatus(), strided.getStatus());
    }

    // ---- refusals

    private interface Read {
        ReadResult run(KavBarcodeReader reader);
    }

    private static void assertRefused(KavBarcodeReader reader, Read read, Class<? extends Throwable> type,
            String message) {
        Throwable thrown = assertThrows(type, () -> read.run(reader));
        assertEquals(message, thrown.getMessage());
    }

    @Test
    void badFramesAreRefusedAsJavaExceptions() {
        KavBarcodeReader reader = newReader();
        String sizes = "width and height must not be negative";
        String stride = "rowStride must not be less than width";
        String shortData = "data holds fewer than rowStride * (height - 1) + width bytes";
        assertRefused(reader, r -> r.read((byte[]) null, 4, 3, 4), NullPointerException.class,
                "data must not be null");
        assertRefused(reader, r -> r.read((ByteBuffer) null, 4, 3, 4), NullPointerException.class,
                "data must not be null");
        assertRefused(reader, r -> r.read(new byte[12], -4, 3, 4), IllegalArgumentException.class, sizes);
        assertRefused(reader, r -> r.read(new byte[12], 4, -3, 4), IllegalArgumentException.class, sizes);
        assertRefused(reader, r -> r.read(new byte[12], 4, 3, 3), IllegalArgumentException.class, stride);
        assertRefused(reader, r -> r.read(new byte[12], 4, 3, -1), IllegalArgumentException.class, stride);
        assertRefused(reader, r -> r.read(new byte[11], 4, 3, 4), IllegalArgumentException.class, shortData);
        // Rows 6 bytes apart: 6 * 2 + 4 = 16 bytes.
        assertRefused(reader, r -> r.read(new byte[15], 4, 3, 6), IllegalArgumentException.class, shortData);
        assertRefused(reader, r -> r.read(new byte[16], Integer.MAX_VALUE, Integer.MAX_VALUE, Integer.MAX_VALUE),
                IllegalArgumentException.class, shortData);
        assertRefused(reader, r -> r.read(ByteBuffer.allocateDirect(15), 4, 3, 6),
                IllegalArgumentException.class, shortData);
        ByteBuffer pastPosition = ByteBuffer.allocateDirect(16);
        pastPosition.position(1);
        assertRefused(reader, r -> r.read(pastPosition, 4, 3, 6), IllegalArgumentException.class, shortData);
        ByteBuffer belowLimit = ByteBuffer.allocate(16);
        belowLimit.limit(15);
        assertRefused(reader, r -> r.read(belowLimit, 4, 3, 6), IllegalArgumentException.class, shortData);
        assertRefused(reader, r -> r.read(ByteBuffer.allocate(16), 4, 3, 3), IllegalArgumentException.class,
                stride);
        assertNull(reader.read(new byte[16], 4, 3, 6), "the reader still works");
    }

    @Test
    void aClosedReaderRefusesToRead() {
        KavBarcodeReader reader = newReader();
        reader.close();
        List<Executable> calls = List.of(
                () -> reader.read(new byte[0], 0, 0, 0),
                () -> reader.read((byte[]) null, 0, 0, 0),
                () -> reader.read(ByteBuffer.allocateDirect(0), 0, 0, 0),
                () -> reader.read((ByteBuffer) null, -1, 0, 0));
        for (Executable call : calls) {
            IllegalStateException refused = assertThrows(IllegalStateException.class, call);
            assertEquals("KavBarcodeReader is closed", refused.getMessage());
        }
    }

    @Test
    void nativeReadChecksItsRegion() {
        KavBarcodeReader.CppProxy proxy = (KavBarcodeReader.CppProxy) newReader();
        assertThrows(IndexOutOfBoundsException.class,
                () -> proxy.native_read(proxy.nativeRef(), new byte[16], 8, 9, 4, 2, 4));
        assertThrows(IndexOutOfBoundsException.class,
                () -> proxy.native_read(proxy.nativeRef(), new byte[16], -1, 4, 4, 1, 4));
        assertThrows(IndexOutOfBoundsException.class,
                () -> proxy.native_readDirect(proxy.nativeRef(), ByteBuffer.allocateDirect(16), 10, 7, 4, 1, 4));
        assertThrows(IllegalArgumentException.class,
                () -> proxy.native_readDirect(proxy.nativeRef(), ByteBuffer.allocate(16), 0, 16, 4, 1, 4));
        assertThrows(IllegalStateException.class,
                () -> proxy.native_read(0, new byte[16], 0, 16, 4, 1, 4));
    }

    // ---- threads

    @Test
    void eightThreadsShareOneReader() throws Exception {
        KavBarcodeReader shared = newReader();
        String[] names = {"ascii", "turned", "uniform", "binary"};
        String[] texts = {ASCII, "turned and mirrored", null, "raw\u0000\u0001\u00fe\u00ff\u00c3 end\u0000"};
        List<TestFrame> frames = new ArrayList<>();
        for (String name : names) {
            frames.add(TestFrame.load(name));
        }
        int threads = 8;
        CyclicBarrier start = new CyclicBarrier(threads);
        List<Callable<Void>> workers = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            int thread = t;
            workers.add(() -> {
                // Each thread its own direct buffers: a buffer's position is not for sharing.
                List<ByteBuffer> direct = new ArrayList<>();
                for (TestFrame frame : frames) {
                    ByteBuffer buffer = ByteBuffer.allocateDirect(frame.pixels.length);
                    buffer.put(frame.pixels).flip();
                    direct.add(buffer);
                }
                start.await();
                for (int i = 0; i < 60; i++) {
                    int which = (i + thread) % frames.size();
                    TestFrame frame = frames.get(which);
                    ReadResult result = (i % 2 == 0)
                            ? shared.read(frame.pixels, frame.width, frame.height, frame.width)
                            : shared.read(direct.get(which), frame.width, frame.height, frame.width);
                    String got = result == null ? null : result.getText();
                    assertEquals(texts[which], got, "thread " + thread + ", read " + i + " (" + names[which] + ")");
                }
                return null;
            });
        }
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<Void>> done = new ArrayList<>();
            for (Callable<Void> worker : workers) {
                done.add(pool.submit(worker));
            }
            for (Future<Void> result : done) {
                try {
                    result.get();
                } catch (ExecutionException e) {
                    if (e.getCause() instanceof Error) {
                        throw (Error) e.getCause();
                    }
                    throw e;
                }
            }
        } finally {
            pool.shutdownNow();
        }
    }
}
