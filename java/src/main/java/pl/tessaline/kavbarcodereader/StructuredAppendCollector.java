package pl.tessaline.kavbarcodereader;

import java.io.ByteArrayOutputStream;
import java.util.HashMap;
import java.util.Map;

/**
 * Joins the payloads of a structured-append sequence: symbols that carry one message between
 * them. Add every symbol read; once every position of a sequence has been added, the joined
 * payload comes out and the sequence is forgotten. Sequences with a different ID or count are
 * kept apart; a position added twice counts once. May be shared between threads.
 */
public final class StructuredAppendCollector {
    private final Map<String, byte[][]> sequences = new HashMap<>();

    /**
     * Adds one symbol.
     *
     * @return the joined payload of its sequence once every position has been added, else null
     *     (also for a symbol that is no part of a sequence)
     * @throws NullPointerException when {@code part} is null
     */
    public synchronized byte[] add(ReadResult part) {
        int count = part.getStructuredAppendCount();
        int position = part.getStructuredAppendPosition();
        if (count <= 0 || position < 1 || position > count) {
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
}
