package pl.tessaline.kavbarcodereader;

import java.io.ByteArrayOutputStream;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * Joins the payloads of a structured-append sequence: up to 26 symbols that carry one message
 * between them. Add every symbol read; once every position of a sequence has been added, the
 * joined payload comes out and the sequence is forgotten. Sequences with a different ID or count
 * are kept apart; a position added again keeps its first payload. At most {@link #MOST_SEQUENCES}
 * unfinished sequences are kept: beginning one more forgets the one that has gone longest without
 * a part. May be shared between threads.
 */
public final class StructuredAppendCollector {
    /** The most unfinished sequences kept at once. */
    public static final int MOST_SEQUENCES = 16;

    private static final int LARGEST_COUNT = 26;

    // In the order their latest part came, the stalest first.
    private final Map<String, byte[][]> sequences =
            new LinkedHashMap<String, byte[][]>(MOST_SEQUENCES * 2, 0.75f, true) {
                private static final long serialVersionUID = 1L;

                @Override
                protected boolean removeEldestEntry(Map.Entry<String, byte[][]> eldest) {
                    return size() > MOST_SEQUENCES;
                }
            };

    /**
     * Adds one symbol.
     *
     * @return the joined payload of its sequence once every position has been added, else null
     *     (also for a symbol that is no part of a sequence or whose position or count is
     *     impossible)
     * @throws NullPointerException when {@code part} is null
     */
    public synchronized byte[] add(ReadResult part) {
        int count = part.getStructuredAppendCount();
        int position = part.getStructuredAppendPosition();
        if (count < 1 || count > LARGEST_COUNT || position < 1 || position > count) {
            return null;
        }
        String key = count + "\u0000" + part.getStructuredAppendId();
        byte[][] parts = sequences.get(key);
        if (parts == null) {
            parts = new byte[count][];
            sequences.put(key, parts);
        }
        if (parts[position - 1] == null) {
            parts[position - 1] = part.getBytes();
        }
        for (byte[] seen : parts) {
            if (seen == null) {
                return null;
            }
        }
        sequences.remove(key);
        ByteArrayOutputStream joined = new ByteArrayOutputStream();
        for (byte[] seen : parts) {
            joined.write(seen, 0, seen.length);
        }
        return joined.toByteArray();
    }

    /** Sequences begun and not yet complete. */
    public synchronized int pendingSequences() {
        return sequences.size();
    }
}
