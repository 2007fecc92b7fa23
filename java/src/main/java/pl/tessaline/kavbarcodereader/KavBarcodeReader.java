package pl.tessaline.kavbarcodereader;

import java.lang.ref.Cleaner;
import java.util.concurrent.locks.ReadWriteLock;
import java.util.concurrent.locks.ReentrantReadWriteLock;

/**
 * Reads the Aztec symbol at the centre of camera frames.
 *
 * <p>The native library must be loaded before the first {@link #create()}, usually with
 * {@code System.loadLibrary("kavbarcodereader")}. A reader may be shared by any number of
 * threads. Close it when done; a reader that is only forgotten is released once the garbage
 * collector finds it unreachable.
 */
public abstract class KavBarcodeReader implements AutoCloseable {

    /**
     * Reads one grey frame.
     *
     * @param data 8-bit luminance, row by row, top row first, {@code width} bytes per row; only
     *     the first {@code width * height} bytes are read
     * @param width frame width in pixels
     * @param height frame height in pixels
     * @return the payload of the symbol at the frame centre, or "" when none could be read
     * @throws NullPointerException when {@code data} is null
     * @throws IllegalArgumentException when a size is negative or {@code data} holds fewer than
     *     {@code width * height} bytes
     * @throws IllegalStateException when the reader has been closed
     */
    public abstract String recognize(byte[] data, int width, int height);

    /** Releases the native reader. Closing again does nothing. */
    @Override
    public abstract void close();

    /** A new, independent reader. */
    public static native KavBarcodeReader create();

    static final class CppProxy extends KavBarcodeReader {
        private static final Cleaner CLEANER = Cleaner.create();

        private final long nativeRef;
        private final Cleaner.Cleanable destroyer;
        // Readers are the recognize calls, the writer is close(): the native
        // reader is never destroyed under a running call.
        private final ReadWriteLock lifecycle = new ReentrantReadWriteLock();
        private boolean closed;

        // Called by the native create() only.
        private CppProxy(long nativeRef) {
            if (nativeRef == 0) {
                throw new RuntimeException("nativeRef is zero");
            }
            this.nativeRef = nativeRef;
            this.destroyer = CLEANER.register(this, new Destroyer(nativeRef));
        }

        @Override
        public String recognize(byte[] data, int width, int height) {
            lifecycle.readLock().lock();
            try {
                if (closed) {
                    throw new IllegalStateException("KavBarcodeReader is closed");
                }
                return native_recognize(nativeRef, data, width, height);
            } finally {
                lifecycle.readLock().unlock();
            }
        }

        @Override
        public void close() {
            lifecycle.writeLock().lock();
            try {
                closed = true;
            } finally {
                lifecycle.writeLock().unlock();
            }
            // Runs the destroyer at most once, whoever calls first: close() or the Cleaner.
            destroyer.clean();
        }

        long nativeRef() {
            return nativeRef;
        }

        native String native_recognize(long nativeRef, byte[] data, int width, int height);

        static native void nativeDestroy(long nativeRef);

        // Holds no reference to the proxy, which would keep it reachable forever.
        private static final class Destroyer implements Runnable {
            private final long nativeRef;

            Destroyer(long nativeRef) {
                this.nativeRef = nativeRef;
            }

            @Override
            public void run() {
                nativeDestroy(nativeRef);
            }
        }
    }
}
