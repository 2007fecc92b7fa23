/*
 * Checks the one-line summary built from a symbol record, both as a whole and through the small
 * helpers that turn form, rotation and mirroring into text. A table supplies the record's values
 * and the exact line expected, and the test fills a fresh record from each row. Extreme rows cover
 * records with no codewords and with more data than the symbol can hold, and further tests pass
 * enum values outside the named ones.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/barcode/BarCode.h"
#include "core/barcode/ImageProcessor.h"

namespace {

using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Barcode::Rotation;

struct DescriptionCase {
    const char* name;
    AztecSubtype subtype;
    Rotation rotation;
    bool mirrored;
    int layers;  // 0: setL is not called, as before a mode message was read
    // The summary prints this count times the codeword size as D, so 13 codewords of 6 bits give
    // 78 and 1000 of 12 bits give 12000. The ECC share is what remains of the total: (1664 - 1000)
    // * 100 / 1664 = 39.
    int dataCodewords;
    const char* expected;
};

// Makes GoogleTest name the case in its messages instead of dumping the struct's bytes.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

const DescriptionCase kDescriptions[] = {
    // 100 * 4 / 17 = 23.5 truncates.
    {"compact_one_layer", AztecSubtype::Compact, Rotation::Rot0, false, 1, 13,
     "(C 0' L: 1 D: 78 ECC: 23%)"},
    {"fullrange_mirrored_half_turn", AztecSubtype::FullRange, Rotation::Rot180, true, 5, 80,
     "(F 180'M L: 5 D: 640 ECC: 33%)"},
    {"fresh_record", AztecSubtype::None, Rotation::Rot0, false, 0, 0, "(? 0' L: 0 D: 0 ECC: 0%)"},
    // A failed compact search leaves the counts at zero: the share divides by 1.
    {"failed_compact_search", AztecSubtype::Compact, Rotation::Rot0, false, 0, 0,
     "(C 0' L: 0 D: 0 ECC: 0%)"},
    // More data codewords than codewords: -300 / 17 truncates toward zero.
    {"inconsistent_mode_message", AztecSubtype::Compact, Rotation::Rot90, false, 1, 20,
     "(C 90' L: 1 D: 120 ECC: -17%)"},
    {"largest_fullrange", AztecSubtype::FullRange, Rotation::Rot270, true, 32, 1000,
     "(F 270'M L: 32 D: 12000 ECC: 39%)"},
};

class SymbolDescription : public testing::TestWithParam<DescriptionCase> {};

TEST_P(SymbolDescription, SummarisesTheRecord) {
    const DescriptionCase& c = GetParam();
    BarCode b;
    // Set before setL, because the constants belong to a pair of form and layer count: one compact
    // layer has 17 codewords.
    b.subtype = c.subtype;
    if (c.layers > 0) b.setL(c.layers);
    b.dataCodewords = c.dataCodewords;
    b.rotation = c.rotation;
    b.mirrored = c.mirrored;
    EXPECT_EQ(ImageProcessor::_aztecInfo(&b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Records, SymbolDescription, testing::ValuesIn(kDescriptions),
                         [](const testing::TestParamInfo<DescriptionCase>& info) {
                             return std::string(info.param.name);
                         });

// Numbers without an enumerator, on either side of the range, must fall back to the same text as
// None.
TEST(SymbolDescriptionParts, FormTexts) {
    EXPECT_EQ(ImageProcessor::_subtype2string(AztecSubtype::None), "?");
    EXPECT_EQ(ImageProcessor::_subtype2string(AztecSubtype::Compact), "C");
    EXPECT_EQ(ImageProcessor::_subtype2string(AztecSubtype::FullRange), "F");
    EXPECT_EQ(ImageProcessor::_subtype2string(static_cast<AztecSubtype>(3)), "?");
    EXPECT_EQ(ImageProcessor::_subtype2string(static_cast<AztecSubtype>(-1)), "?");
}

TEST(SymbolDescriptionParts, RotationTexts) {
    EXPECT_EQ(ImageProcessor::_rot2string(Rotation::Rot0), "0'");
    EXPECT_EQ(ImageProcessor::_rot2string(Rotation::Rot90), "90'");
    EXPECT_EQ(ImageProcessor::_rot2string(Rotation::Rot180), "180'");
    EXPECT_EQ(ImageProcessor::_rot2string(Rotation::Rot270), "270'");
    // The degree mark stays even when the angle is unknown.
    EXPECT_EQ(ImageProcessor::_rot2string(static_cast<Rotation>(4)), "?'");
    EXPECT_EQ(ImageProcessor::_rot2string(static_cast<Rotation>(-1)), "?'");
}

TEST(SymbolDescriptionParts, MirrorTexts) {
    EXPECT_EQ(ImageProcessor::_mirror2string(true), "M");
    // Empty rather than a blank, so that an unmirrored summary reads "0' L" with a single space.
    EXPECT_EQ(ImageProcessor::_mirror2string(false), "");
}

// Unknown form and rotation must not stop the rest of the line from being written.
TEST(SymbolDescriptionParts, OutOfRangeValuesInTheSummary) {
    BarCode b;
    b.subtype = static_cast<AztecSubtype>(7);
    b.rotation = static_cast<Rotation>(4);
    EXPECT_EQ(ImageProcessor::_aztecInfo(&b), "(? ?' L: 0 D: 0 ECC: 0%)");
}

}  // namespace
