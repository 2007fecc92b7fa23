package pl.tessaline.kavbarcodereader;

import java.lang.ref.PhantomReference;
import java.lang.ref.ReferenceQueue;
import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.locks.ReadWriteLock;
import java.util.concurrent.locks.ReentrantReadWriteLock;

/**
 * Reads the Aztec symbol at the centre of camera frames.
 *
 * <p>The native library must be loaded before the first {@link #create()}, usually with
 * {@code System.loadLibrary("kavbarcodereader")}. A reader may be shared by any number of
 * threads. Close it when done; a reader that is only forgotten is released once the garbage
 * collector finds it unreachable. Runs on Android API level 21 and later.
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
        private final long nativeRef;
        private final NativeRelease release;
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
            this.release = NativeRelease.register(this, nativeRef);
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
            release.run();
        }

        long nativeRef() {
            return nativeRef;
        }

        native String native_recognize(long nativeRef, byte[] data, int width, int height);

        static native void nativeDestroy(long nativeRef);
    }

    /** Test hook: told of every native reader that is destroyed. */
    interface ReleaseObserver {
        void released(long nativeRef);
    }

    /**
     * Destroys one native reader exactly once, whoever comes first: close(), or the release
     * thread once the collector found the proxy unreachable. Phantom references and their queue
     * exist on every Android API level, unlike the standard cleaning service (API level 33).
     */
    static final class NativeRelease extends PhantomReference<CppProxy> implements Runnable {
        private static final ReferenceQueue<CppProxy> QUEUE = new ReferenceQueue<CppProxy>();
        // A phantom reference is only enqueued while it is reachable itself.
        private static final Set<NativeRelease> PENDING = new HashSet<NativeRelease>();
        private static volatile ReleaseObserver observer;

        static {
            Thread drainer = new Thread(new Drainer(), "KavBarcodeReader release");
            drainer.setDaemon(true);
            drainer.start();
        }

        private final long nativeRef;
        private final AtomicBoolean done = new AtomicBoolean();

        private NativeRelease(CppProxy proxy, long nativeRef) {
            super(proxy, QUEUE);
            this.nativeRef = nativeRef;
        }

        static NativeRelease register(CppProxy proxy, long nativeRef) {
            NativeRelease release = new NativeRelease(proxy, nativeRef);
            synchronized (PENDING) {
                PENDING.add(release);
            }
            return release;
        }

        static void setObserver(ReleaseObserver newObserver) {
            observer = newObserver;
        }

        @Override
        public void run() {
            if (!done.compareAndSet(false, true)) {
                return;
            }
            clear();
            synchronized (PENDING) {
                PENDING.remove(this);
            }
            CppProxy.nativeDestroy(nativeRef);
            ReleaseObserver current = observer;
            if (current != null) {
                current.released(nativeRef);
            }
        }

        private static final class Drainer implements Runnable {
            @Override
            public void run() {
                while (true) {
                    try {
                        ((NativeRelease) QUEUE.remove()).run();
                    } catch (InterruptedException ignored) {
                        // Nobody but the VM ends this thread; keep draining.
                    }
                }
            }
        }
    }
}
