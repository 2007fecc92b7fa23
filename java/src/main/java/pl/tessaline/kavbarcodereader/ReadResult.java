package pl.tessaline.kavbarcodereader;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * What was read of one Aztec symbol: its payload, the text that stands for, the facts of the
 * symbol and where it lies in the frame. Immutable.
 */
public final class ReadResult {

    /** An Extended Channel Interpretation and the payload byte where its segment starts. */
    public static final class Eci {
        private final int eci;
        private final int offset;

        Eci(int eci, int offset) {
            this.eci = eci;
            this.offset = offset;
        }

        /** The ECI number, for instance 26 for UTF-8. */
        public int getEci() {
            return eci;
        }

        /** The index in {@link ReadResult#getBytes()} where the ECI's segment starts. */
        public int getOffset() {
            return offset;
        }
    }

    private final byte[] bytes;
    private final String text;
    private final List<Eci> ecis;
    private final boolean gs1;
    private final String symbologyIdentifier;
    private final boolean compact;
    private final int layers;
    private final int dataCodewords;
    private final int checkCodewords;
    private final int correctedCodewords;
    private final boolean mirrored;
    private final boolean inverted;
    private final boolean readerInit;
    private final boolean rune;
    private final int structuredAppendPosition;
    private final int structuredAppendCount;
    private final String structuredAppendId;
    private final float[] corners;
    private final int stage;
    private final String status;

    // Called by the native library; eciPairs holds ECI number and offset by turns,
    // corners x0 y0 ... x3 y3. Without structured append, position and count are 0.
    ReadResult(byte[] bytes, String text, int[] eciPairs, boolean gs1, String symbologyIdentifier,
            boolean compact, int layers, int dataCodewords, int checkCodewords,
            int correctedCodewords, boolean mirrored, boolean inverted, boolean readerInit,
            boolean rune, int structuredAppendPosition, int structuredAppendCount,
            String structuredAppendId, float[] corners, int stage, String status) {
        if (corners.length != 8 || eciPairs.length % 2 != 0) {
            throw new IllegalArgumentException("corners need 8 values and ECIs come in pairs");
        }
        this.bytes = bytes.clone();
        this.text = text;
        List<Eci> list = new ArrayList<>(eciPairs.length / 2);
        for (int i = 0; i < eciPairs.length; i += 2) {
            list.add(new Eci(eciPairs[i], eciPairs[i + 1]));
        }
        this.ecis = Collections.unmodifiableList(list);
        this.gs1 = gs1;
        this.symbologyIdentifier = symbologyIdentifier;
        this.compact = compact;
        this.layers = layers;
        this.dataCodewords = dataCodewords;
        this.checkCodewords = checkCodewords;
        this.correctedCodewords = correctedCodewords;
        this.mirrored = mirrored;
        this.inverted = inverted;
        this.readerInit = readerInit;
        this.rune = rune;
        this.structuredAppendPosition = structuredAppendPosition;
        this.structuredAppendCount = structuredAppendCount;
        this.structuredAppendId = structuredAppendId;
        this.corners = corners.clone();
        this.stage = stage;
        this.status = status;
    }

    /** A copy of the whole payload, NUL bytes and bytes of any value included. */
    public byte[] getBytes() {
        return bytes.clone();
    }

    /** The payload as text, decoded by the symbol's content (its ECIs where it names any). */
    public String getText() {
        return text;
    }

    /** The ECIs the symbol names, in payload order; empty when it names none. */
    public List<Eci> getEcis() {
        return ecis;
    }

    /** Whether the symbol starts with FNC1: the payload is GS1 element strings. */
    public boolean isGs1() {
        return gs1;
    }

    /** The AIM symbology identifier, "]z0" to "]zC"; "" when it is not known. */
    public String getSymbologyIdentifier() {
        return symbologyIdentifier;
    }

    /** Whether the symbol is a compact one (else full-range). */
    public boolean isCompact() {
        return compact;
    }

    public int getLayers() {
        return layers;
    }

    public int getDataCodewords() {
        return dataCodewords;
    }

    public int getCheckCodewords() {
        return checkCodewords;
    }

    /** Codewords that the error correction repaired. */
    public int getCorrectedCodewords() {
        return correctedCodewords;
    }

    /** Whether the symbol was seen mirrored. */
    public boolean isMirrored() {
        return mirrored;
    }

    /** Whether the symbol was light on dark ground. */
    public boolean isInverted() {
        return inverted;
    }

    /** Whether the symbol carries the reader initialisation flag. */
    public boolean isReaderInit() {
        return readerInit;
    }

    /** Whether the symbol is an Aztec rune; its payload is then the rune's value, 000 to 255. */
    public boolean isRune() {
        return rune;
    }

    /** Whether the symbol is one of a structured-append sequence. */
    public boolean hasStructuredAppend() {
        return structuredAppendCount > 0;
    }

    /** The symbol's place in its structured-append sequence, from 1; 0 without one. */
    public int getStructuredAppendPosition() {
        return structuredAppendPosition;
    }

    /** The number of symbols in its structured-append sequence; 0 without one. */
    public int getStructuredAppendCount() {
        return structuredAppendCount;
    }

    /** The ID of its structured-append sequence; "" without one or without an ID. */
    public String getStructuredAppendId() {
        return structuredAppendId;
    }

    /**
     * A copy of the symbol's outer corners in frame pixels, x0 y0 x1 y1 x2 y2 x3 y3: its top-left,
     * top-right, bottom-right and bottom-left corner as the symbol's orientation marks define them,
     * wherever turning and mirroring put them. (0, 0) is the top-left corner of the frame's first
     * pixel. The turn of the symbol is the direction from the first corner to the second.
     */
    public float[] getCorners() {
        return corners.clone();
    }

    /** How far recognition got: 2, data read. */
    public int getStage() {
        return stage;
    }

    /** The status text that tells how far recognition got and describes the symbol. */
    public String getStatus() {
        return status;
    }
}
