package pl.tessaline.kavbarcodereader;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.ref.WeakReference;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.BooleanSupplier;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The release of native readers through close() and through the collector. */
class NativeReleaseTest {
    private static final long PATIENCE_NANOS = 60_000_000_000L;

    private final List<Long> released = new CopyOnWriteArrayList<>();

    @BeforeAll
    static void loadLibrary() {
        System.load(System.getProperty("kav.lib"));
    }

    @BeforeEach
    void observeReleases() {
        KavBarcodeReader.NativeRelease.setObserver(released::add);
    }

    @AfterEach
    void stopObserving() {
        KavBarcodeReader.NativeRelease.setObserver(null);
    }

    private long timesReleased(long nativeRef) {
        return released.stream().filter(ref -> ref == nativeRef).count();
    }

    private static void collectUntil(BooleanSupplier condition, String failure) throws InterruptedException {
        long deadline = System.nanoTime() + PATIENCE_NANOS;
        while (!condition.getAsBoolean()) {
            assertTrue(System.nanoTime() < deadline, failure);
            System.gc();
            Thread.sleep(10);
        }
    }

    private static void collectForAWhile() throws InterruptedException {
        for (int i = 0; i < 20; i++) {
            System.gc();
            Thread.sleep(10);
        }
    }

    private static long createAndForget() {
        return ((KavBarcodeReader.CppProxy) KavBarcodeReader.create()).nativeRef();
    }

    @Test
    void closeReleasesAtOnceAndOnlyOnce() {
        KavBarcodeReader.CppProxy proxy = (KavBarcodeReader.CppProxy) KavBarcodeReader.create();
        long ref = proxy.nativeRef();
        assertEquals(0, timesReleased(ref));
        proxy.close();
        assertEquals(1, timesReleased(ref));
        proxy.close();
        assertEquals(1, timesReleased(ref));
    }

    @Test
    void forgottenReaderIsReleasedOnce() throws Exception {
        // The probe lives before the forgotten reader dies: a reader created after it
        // could take the freed handle's address, and with it the forgotten nativeRef.
        KavBarcodeReader.CppProxy probe = (KavBarcodeReader.CppProxy) KavBarcodeReader.create();
        long ref;
        try {
            ref = createAndForget();
            assertNotEquals(probe.nativeRef(), ref);
            collectUntil(() -> timesReleased(ref) > 0, "a forgotten reader was never released");
            assertThrows(IllegalStateException.class, () -> probe.native_recognize(ref, new byte[0], 0, 0),
                    "the native reader of a released proxy is still live");
        } finally {
            probe.close();
        }
        collectForAWhile();
        assertEquals(1, timesReleased(ref));
    }

    @Test
    void closedReaderIsNotReleasedAgainWhenCollected() throws Exception {
        // Both live at once, so that their handles differ; the forgotten one shows
        // that the collector has run the release queue after the closed one died.
        KavBarcodeReader.CppProxy closed = (KavBarcodeReader.CppProxy) KavBarcodeReader.create();
        KavBarcodeReader.CppProxy forgotten = (KavBarcodeReader.CppProxy) KavBarcodeReader.create();
        long closedRef = closed.nativeRef();
        long forgottenRef = forgotten.nativeRef();
        assertNotEquals(closedRef, forgottenRef);
        closed.close();
        WeakReference<Object> closedAlive = new WeakReference<>(closed);
        closed = null;
        forgotten = null;
        collectUntil(() -> closedAlive.get() == null && timesReleased(forgottenRef) > 0,
                "the readers were never collected");
        collectForAWhile();
        assertEquals(1, timesReleased(closedRef), "a closed reader was released again when collected");
        assertEquals(1, timesReleased(forgottenRef));
    }

    @Test
    void manyReadersClosedOrForgottenAreEachReleasedOnce() throws Exception {
        collectForAWhile();
        released.clear();
        // A closed reader's handle is freed and may come back in a later reader: one
        // release per reader made, so both lists hold the same handles as often.
        long[] made = new long[200];
        for (int i = 0; i < made.length; i++) {
            KavBarcodeReader.CppProxy proxy = (KavBarcodeReader.CppProxy) KavBarcodeReader.create();
            made[i] = proxy.nativeRef();
            if (i % 2 == 0) {
                proxy.close();
            }
            if (i % 16 == 0) {
                System.gc();
            }
        }
        collectUntil(() -> released.size() >= made.length, "not every reader was released");
        collectForAWhile();
        long[] got = released.stream().mapToLong(Long::longValue).sorted().toArray();
        assertArrayEquals(Arrays.stream(made).sorted().toArray(), got);
    }

    @Test
    void releaseThreadDoesNotKeepTheVmAlive() {
        KavBarcodeReader.create().close();
        Thread releaser = Thread.getAllStackTraces().keySet().stream()
                .filter(thread -> thread.getName().equals("KavBarcodeReader release"))
                .findFirst().orElseThrow();
        assertTrue(releaser.isDaemon());
    }
}
