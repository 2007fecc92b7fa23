package pl.tessaline.kavbarcodereader;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.Test;

class StructuredAppendCollectorTest {

    private static ReadResult part(int position, int count, String id, String payload) {
        byte[] bytes = payload.getBytes(StandardCharsets.ISO_8859_1);
        return new ReadResult(bytes, payload, new int[0], false, "]z0", true, 1, 5, 12, 0, false, false, false,
                false, position, count, id, new float[8], 2, "Read data (C 0' L: 1 D: 30 ECC: 70%)\n #err=0");
    }

    private static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.ISO_8859_1);
    }

    @Test
    void joinsTheSequenceInPositionOrderOnceEveryPartIsIn() {
        StructuredAppendCollector collector = new StructuredAppendCollector();
        assertNull(collector.add(part(3, 3, "ID", "three")));
        assertNull(collector.add(part(1, 3, "ID", "one ")));
        assertNull(collector.add(part(1, 3, "ID", "again")), "a part seen twice counts once");
        assertArrayEquals(bytes("one two three"), collector.add(part(2, 3, "ID", "two ")));
        // The sequence is done: its parts start over.
        assertNull(collector.add(part(1, 3, "ID", "one ")));
    }

    @Test
    void keepsSequencesOfOtherIdsOrCountsApart() {
        StructuredAppendCollector collector = new StructuredAppendCollector();
        assertNull(collector.add(part(1, 2, "A", "a1")));
        assertNull(collector.add(part(2, 2, "B", "b2")));
        assertNull(collector.add(part(2, 3, "A", "a2 of 3")));
        assertArrayEquals(bytes("a1a2"), collector.add(part(2, 2, "A", "a2")));
        assertArrayEquals(bytes("b1b2"), collector.add(part(1, 2, "B", "b1")));
        assertArrayEquals(bytes("x"), collector.add(part(1, 1, "", "x")));
    }

    @Test
    void keepsAtMostSixteenUnfinishedSequencesForgettingTheStalest() {
        StructuredAppendCollector collector = new StructuredAppendCollector();
        for (int i = 0; i < StructuredAppendCollector.MOST_SEQUENCES; i++) {
            assertNull(collector.add(part(1, 2, "seq" + i, "a")));
        }
        // A part of the first sequence makes the second the stalest.
        assertNull(collector.add(part(1, 2, "seq0", "a")));
        assertNull(collector.add(part(1, 2, "one more", "a")));
        assertEquals(StructuredAppendCollector.MOST_SEQUENCES, collector.pendingSequences());
        assertNull(collector.add(part(2, 2, "seq1", "b")), "seq1 was forgotten");
        assertArrayEquals(bytes("ab"), collector.add(part(2, 2, "seq0", "b")));
    }

    @Test
    void symbolsOutsideASequenceGiveNothing() {
        StructuredAppendCollector collector = new StructuredAppendCollector();
        assertNull(collector.add(part(0, 0, "", "plain")));
        assertNull(collector.add(part(0, 2, "ID", "position 0")));
        assertNull(collector.add(part(3, 2, "ID", "beyond the count")));
        assertNull(collector.add(part(1, 27, "ID", "more symbols than a sequence has")));
        assertThrows(NullPointerException.class, () -> collector.add(null));
    }
}
