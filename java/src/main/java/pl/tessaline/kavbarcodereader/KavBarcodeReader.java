package pl.tessaline.kavbarcodereader;

import java.lang.ref.PhantomReference;
import java.lang.ref.ReferenceQueue;
import java.nio.ByteBuffer;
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
     * @return the text of the symbol at the frame centre, as its content gives it (UTF-8 or ISO
     *     8859-1 bytes, or the character sets its ECIs name) up to its first NUL character, or ""
     *     when none could be read
     * @throws NullPointerException when {@code data} is null
     * @throws IllegalArgumentException when a size is negative or {@code data} holds fewer than
     *     {@code width * height} bytes
     * @throws IllegalStateException when the reader has been closed
     */
    public abstract String recognize(byte[] data, int width, int height);

    /**
     * Reads one grey frame whose rows lie {@code rowStride} bytes apart.
     *
     * @param data 8-bit luminance, row by row, top row first; row y starts at byte
     *     {@code y * rowStride}, and {@code rowStride * (height - 1) + width} bytes are read
     * @param width frame width in pixels
     * @param height frame height in pixels
     * @param rowStride bytes from the start of one row to the start of the next
     * @return what was read of the symbol at the frame centre, or null when nothing was read
     * @throws NullPointerException when {@code data} is null
     * @throws IllegalArgumentException when a size is negative, {@code rowStride} is less than
     *     {@code width} or {@code data} holds fewer than {@code rowStride * (height - 1) + width}
     *     bytes
     * @throws IllegalStateException when the reader has been closed
     */
    public abstract ReadResult read(byte[] data, int width, int height, int rowStride);

    /**
     * Reads one grey frame from a buffer, as {@link #read(byte[], int, int, int)} does. The frame
     * starts at the buffer's position and must lie within its remaining bytes; the buffer's
     * position, limit and contents are left as they are. A direct buffer (a camera's image plane,
     * for instance CameraX's {@code image.getPlanes()[0].getBuffer()}) is read in place, without
     * a copy; a heap buffer is read from its array.
     *
     * @throws NullPointerException when {@code data} is null
     * @throws IllegalArgumentException when a size is negative, {@code rowStride} is less than
     *     {@code width} or the remaining bytes are fewer than
     *     {@code rowStride * (height - 1) + width}
     * @throws IllegalStateException when the reader has been closed
     */
    public abstract ReadResult read(ByteBuffer data, int width, int height, int rowStride);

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
        public ReadResult read(byte[] data, int width, int height, int rowStride) {
            lifecycle.readLock().lock();
            try {
                if (closed) {
                    throw new IllegalStateException("KavBarcodeReader is closed");
                }
                int length = data == null ? 0 : data.length;
                return native_read(nativeRef, data, 0, length, width, height, rowStride);
            } finally {
                lifecycle.readLock().unlock();
            }
        }

        @Override
        public ReadResult read(ByteBuffer data, int width, int height, int rowStride) {
            lifecycle.readLock().lock();
            try {
                if (closed) {
                    throw new IllegalStateException("KavBarcodeReader is closed");
                }
                if (data == null) {
                    throw new NullPointerException("data must not be null");
                }
                if (data.isDirect()) {
                    return native_readDirect(nativeRef, data, data.position(), data.remaining(),
                            width, height, rowStride);
                }
                if (data.hasArray()) {
                    return native_read(nativeRef, data.array(), data.arrayOffset() + data.position(),
                            data.remaining(), width, height, rowStride);
                }
                // A read-only heap buffer lends out no array.
                byte[] copy = new byte[data.remaining()];
                data.duplicate().get(copy);
                return native_read(nativeRef, copy, 0, copy.length, width, height, rowStride);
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

        native ReadResult native_read(long nativeRef, byte[] data, int offset, int length, int width,
                int height, int rowStride);

        native ReadResult native_readDirect(long nativeRef, ByteBuffer data, int position, int length,
                int width, int height, int rowStride);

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
