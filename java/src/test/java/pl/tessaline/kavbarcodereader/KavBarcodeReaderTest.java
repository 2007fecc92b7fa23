package pl.tessaline.kavbarcodereader;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.function.IntFunction;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class KavBarcodeReaderTest {
    private static final int THREADS = 8;
    private static final int FRAMES_PER_THREAD = 200;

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

    private KavBarcodeReader.CppProxy newProxy() {
        return assertInstanceOf(KavBarcodeReader.CppProxy.class, newReader());
    }

    private static String read(KavBarcodeReader reader, String frameName) throws Exception {
        TestFrame frame = TestFrame.load(frameName);
        return reader.recognize(frame.pixels, frame.width, frame.height);
    }

    // ---- creation and lifetime

    @Test
    void createGivesDistinctProxiesWithDistinctHandles() {
        KavBarcodeReader.CppProxy first = newProxy();
        KavBarcodeReader.CppProxy second = newProxy();
        assertNotSame(first, second);
        assertNotEquals(first.nativeRef(), second.nativeRef());
        assertTrue(first.nativeRef() > 4096 && second.nativeRef() > 4096);
    }

    @Test
    void closingTwiceIsHarmless() {
        KavBarcodeReader reader = newReader();
        reader.close();
        reader.close();
        assertThrows(IllegalStateException.class, () -> reader.recognize(new byte[0], 0, 0));
    }

    @Test
    void closingFromManyThreadsAtOnceIsHarmless() throws Exception {
        KavBarcodeReader reader = newReader();
        CyclicBarrier start = new CyclicBarrier(THREADS);
        List<Callable<Void>> closers = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            closers.add(() -> {
                start.await();
                reader.close();
                return null;
            });
        }
        runAll(closers);
        assertThrows(IllegalStateException.class, () -> reader.recognize(new byte[0], 0, 0));
    }

    @Test
    void nativeDestroyOfZeroOrUnknownHandleDoesNothing() {
        KavBarcodeReader.CppProxy.nativeDestroy(0);
        KavBarcodeReader.CppProxy.nativeDestroy(4096);
        KavBarcodeReader.CppProxy.nativeDestroy(-1);
        KavBarcodeReader.CppProxy proxy = newProxy();
        KavBarcodeReader.CppProxy.nativeDestroy(proxy.nativeRef() + 8);
        assertEquals("", proxy.recognize(new byte[0], 0, 0));
    }

    @Test
    void destroyedHandleIsRefusedNotFollowed() {
        KavBarcodeReader.CppProxy proxy = newProxy();
        long ref = proxy.nativeRef();
        proxy.close();
        KavBarcodeReader.CppProxy.nativeDestroy(ref);
        IllegalStateException refused = assertThrows(IllegalStateException.class,
                () -> proxy.native_recognize(ref, new byte[0], 0, 0));
        assertEquals("nativeRef does not refer to a live reader", refused.getMessage());
    }

    @Test
    void forgottenReaderIsReleased() throws Exception {
        KavBarcodeReader.CppProxy probe = newProxy();
        long forgotten = createAndForget();
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (isLiveHandle(probe, forgotten)) {
            assertTrue(System.nanoTime() < deadline, "a forgotten reader was never released");
            System.gc();
            Thread.sleep(10);
        }
    }

    private static long createAndForget() {
        return ((KavBarcodeReader.CppProxy) KavBarcodeReader.create()).nativeRef();
    }

    private static boolean isLiveHandle(KavBarcodeReader.CppProxy probe, long nativeRef) {
        try {
            probe.native_recognize(nativeRef, new byte[0], 0, 0);
            return true;
        } catch (IllegalStateException destroyed) {
            return false;
        }
    }

    // ---- frames without a payload

    @Test
    void emptyArrayWithZeroSizeGivesEmptyText() {
        assertEquals("", newReader().recognize(new byte[0], 0, 0));
    }

    @Test
    void zeroWidthWithRowsGivesEmptyText() {
        assertEquals("", newReader().recognize(new byte[0], 0, 480));
    }

    @Test
    void uniformFrameGivesEmptyText() throws Exception {
        assertEquals("", read(newReader(), "uniform"));
    }

    // ---- payloads

    static Stream<Arguments> symbolFrames() {
        return Stream.of(
                Arguments.of("ascii", "KAV binding 2024"),
                Arguments.of("utf8_e_acute", "caf\u00e9"),
                // Not UTF-8, so ISO 8859-1: the byte E9 is é.
                Arguments.of("lone_e9", "caf\u00e9"),
                Arguments.of("emoji", "smile \ud83d\ude00!"),
                Arguments.of("nul_middle", "before"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("symbolFrames")
    void symbolFrameGivesItsPayload(String frameName, String payload) throws Exception {
        assertEquals(payload, read(newReader(), frameName));
    }

    @Test
    void fourByteSequenceArrivesAsSurrogatePair() throws Exception {
        String text = read(newReader(), "emoji");
        assertEquals(9, text.length(), text);
        assertEquals(0xD83D, text.charAt(6));
        assertEquals(0xDE00, text.charAt(7));
        assertEquals(0x1F600, text.codePointAt(6));
    }

    @Test
    void bytesBeyondTheFrameAreIgnoredAndTheArrayIsNotWritten() throws Exception {
        TestFrame frame = TestFrame.load("ascii");
        byte[] data = frame.pixelsWithTrailing(1000, (byte) 0);
        byte[] before = data.clone();
        assertEquals("KAV binding 2024", newReader().recognize(data, frame.width, frame.height));
        assertArrayEquals(before, data);
    }

    // ---- threads

    private static final String[] THREAD_FRAMES = {"thread_0", "thread_1", "uniform", "thread_2", "thread_3"};
    private static final String[] THREAD_PAYLOADS = {
        "thread frame 0", "thread frame 1", "", "thread frame 2", "thread frame 3"
    };

    @Test
    void threadsSharingOneReaderAllGetTheirPayloads() throws Exception {
        KavBarcodeReader shared = newReader();
        readConcurrently(thread -> shared);
    }

    @Test
    void threadsWithAReaderEachAllGetTheirPayloads() throws Exception {
        List<KavBarcodeReader> readers = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            readers.add(newReader());
        }
        readConcurrently(readers::get);
    }

    private void readConcurrently(IntFunction<KavBarcodeReader> readerOfThread) throws Exception {
        List<TestFrame> frames = new ArrayList<>();
        for (String name : THREAD_FRAMES) {
            frames.add(TestFrame.load(name));
        }
        CyclicBarrier start = new CyclicBarrier(THREADS);
        List<Callable<Void>> workers = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            int thread = t;
            KavBarcodeReader reader = readerOfThread.apply(thread);
            workers.add(() -> {
                start.await();
                for (int i = 0; i < FRAMES_PER_THREAD; i++) {
                    int which = (i + thread) % frames.size();
                    TestFrame frame = frames.get(which);
                    String got = reader.recognize(frame.pixels, frame.width, frame.height);
                    assertEquals(THREAD_PAYLOADS[which], got,
                            "thread " + thread + ", frame " + i + " (" + THREAD_FRAMES[which] + ")");
                }
                return null;
            });
        }
        runAll(workers);
    }

    private static void runAll(List<Callable<Void>> tasks) throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(tasks.size());
        try {
            List<Future<Void>> done = new ArrayList<>();
            for (Callable<Void> task : tasks) {
                done.add(pool.submit(task));
            }
            for (Future<Void> result : done) {
                try {
                    result.get();
                } catch (java.util.concurrent.ExecutionException e) {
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

    // ---- refusals

    static Stream<Arguments> refusedFrames() {
        return Stream.of(
                Arguments.of("null data", null, 0, 0, NullPointerException.class,
                        "data must not be null"),
                Arguments.of("negative width", new byte[16], -1, 4, IllegalArgumentException.class,
                        "width and height must not be negative"),
                Arguments.of("negative height", new byte[16], 4, -1, IllegalArgumentException.class,
                        "width and height must not be negative"),
                Arguments.of("both negative, product positive", new byte[16], -4, -4,
                        IllegalArgumentException.class, "width and height must not be negative"),
                Arguments.of("one byte short", new byte[11], 4, 3, IllegalArgumentException.class,
                        "data holds fewer than width * height bytes"),
                // 65536 * 65536 wraps to 0 in 32 bits, 46341 * 46341 to a negative value.
                Arguments.of("product wraps to zero", new byte[16], 65536, 65536,
                        IllegalArgumentException.class, "data holds fewer than width * height bytes"),
                Arguments.of("product wraps negative", new byte[16], 46341, 46341,
                        IllegalArgumentException.class, "data holds fewer than width * height bytes"),
                Arguments.of("largest sizes", new byte[16], Integer.MAX_VALUE, Integer.MAX_VALUE,
                        IllegalArgumentException.class, "data holds fewer than width * height bytes"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedFrames")
    void badFrameIsRefused(String name, byte[] data, int width, int height,
            Class<? extends Throwable> refusal, String message) {
        KavBarcodeReader reader = newReader();
        Throwable thrown = assertThrows(refusal, () -> reader.recognize(data, width, height));
        assertEquals(message, thrown.getMessage());
        assertEquals("", reader.recognize(new byte[0], 0, 0), "the reader still works");
    }

    static Stream<Arguments> refusedHandles() {
        return Stream.of(Arguments.of(0L), Arguments.of(1L), Arguments.of(4096L), Arguments.of(-1L),
                Arguments.of(Long.MIN_VALUE), Arguments.of(4097L));
    }

    @ParameterizedTest(name = "nativeRef {0}")
    @MethodSource("refusedHandles")
    void badHandleIsRefused(long nativeRef) {
        KavBarcodeReader.CppProxy proxy = newProxy();
        IllegalStateException refused = assertThrows(IllegalStateException.class,
                () -> proxy.native_recognize(nativeRef, new byte[0], 0, 0));
        assertEquals("nativeRef does not refer to a live reader", refused.getMessage());
    }

    @Test
    void handleIsCheckedBeforeTheFrame() {
        KavBarcodeReader.CppProxy proxy = newProxy();
        assertThrows(IllegalStateException.class, () -> proxy.native_recognize(0, null, -1, -1));
    }

    @Test
    void recognizeAfterCloseIsRefused() {
        KavBarcodeReader reader = newReader();
        reader.close();
        List<Executable> calls = List.of(
                () -> reader.recognize(new byte[0], 0, 0),
                () -> reader.recognize(null, 0, 0),
                () -> reader.recognize(new byte[1], -1, 0));
        for (Executable call : calls) {
            IllegalStateException refused = assertThrows(IllegalStateException.class, call);
            assertEquals("KavBarcodeReader is closed", refused.getMessage());
        }
    }
}
