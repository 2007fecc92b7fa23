// The decoder's table path (primitive fields, operands in the field) must give
// exactly what the checked operations give, failures included. These tests pin
// the behaviour it relies on or has to reproduce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/GenericGFPoly.h"
#include "reedsolomon/ReedSolomonDecoder.h"

#include "ExpectThrowMessage.h"

namespace Aztec {
namespace ReedSolomon {
namespace {

using Block = std::vector<int>;

GenericGF* const kAztecFields[] = {&GenericGF::AztecData12, &GenericGF::AztecData10, &GenericGF::AztecData8,
                                   &GenericGF::AztecData6, &GenericGF::AztecParam};

TEST(TablePathTest, OnlyPrimitiveFieldsOfPowerOfTwoSizeQualify) {
    for (GenericGF* f : kAztecFields) EXPECT_TRUE(f->isPrimitive()) << f->getSize();
    GenericGF irreducibleNotPrimitive(0x1F, 16);  // x^4 + x^3 + x^2 + x + 1: α has order 5
    GenericGF notAPowerOfTwo(0x13, 10);
    GenericGF empty(0x13, 0);
    EXPECT_FALSE(irreducibleNotPrimitive.isPrimitive());
    EXPECT_FALSE(notAPowerOfTwo.isPrimitive());
    EXPECT_FALSE(empty.isPrimitive());
}

TEST(TablePathTest, ShortTablesGiveTheProductsAndZerosBehindThem) {
    for (GenericGF* f : kAztecFields) {
        const int size = f->getSize();
        const int step = size <= 256 ? 1 : 37;
        for (int a = 1; a < size; a += step) {
            for (int b = 1; b < size; b += step) {
                ASSERT_EQ(f->expOfLogSums()[f->logs()[a] + f->logs()[b]], f->multiply(a, b)) << size;
            }
        }
        for (int k = 0; k < size - 1; ++k) ASSERT_EQ(f->expOfLogSums()[f->logOfZero() + k], 0) << size;
    }
}

// The message of the table read that the checked product makes.
std::string outOfRangeMessage(int index, int size) {
    try {
        std::vector<std::int32_t>(static_cast<std::size_t>(size)).at(static_cast<std::size_t>(index));
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

TEST(TablePathTest, ProductOutsideTheFieldFailsAsATableRead) {
    GenericGF& f = GenericGF::AztecParam;
    expectThrowMessage<std::out_of_range>([&] { f.multiply(16, 3); }, outOfRangeMessage(16, 16));
    expectThrowMessage<std::out_of_range>([&] { f.multiply(3, -7); }, outOfRangeMessage(-7, 16));
    EXPECT_EQ(f.multiply(-7, 0), 0);
}

// Block of 1664 words over GF(4096) with 400 check words: the size of the
// largest symbol, which takes the transform path.
Block largeBlock() {
    std::mt19937 rng(21);
    Block block(1664);
    for (int& w : block) w = static_cast<int>(rng() % 4096);
    return block;
}

// A word outside the field fails wherever it stands, also as the last word,
// which the syndromes' Horner rule never multiplies; the block stays as it was.
TEST(TablePathTest, WordOutsideTheFieldIsRefusedAtEveryPosition) {
    ReedSolomonDecoder decoder(&GenericGF::AztecData12);
    for (std::size_t position : {std::size_t{0}, std::size_t{700}, std::size_t{1663}}) {
        for (int outside : {4096, -1}) {
            Block block = largeBlock();
            block[position] = outside;
            const Block original = block;
            EXPECT_THROW(decoder.decode(block, 400), std::out_of_range) << position << " " << outside;
            EXPECT_EQ(block, original);
        }
    }
}

// σ = Π (1 + X_k·x) for distinct X_k: the roots come back in the order of the
// elements searched, 1, 2, 3, …, which decides which corrections are already
// made when a later location turns out to lie before the block.
TEST(TablePathTest, LocationsComeInTheOrderOfTheSearchedElements) {
    GenericGF& f = GenericGF::AztecData12;
    std::mt19937 rng(5);
    for (int count : {2, 9, 150}) {  // direct evaluation and the transform
        Block locations;
        while (static_cast<int>(locations.size()) < count) {
            const int x = 1 + static_cast<int>(rng() % 4095);
            if (std::find(locations.begin(), locations.end(), x) == locations.end()) locations.push_back(x);
        }
        auto sigma = std::make_unique<GenericGFPoly>(*f.GetOne());
        for (int x : locations) sigma = sigma->multiply(GenericGFPoly(&f, {x, 1}));
        const Block found = ReedSolomonDecoder(&f).findErrorLocations(*sigma);
        Block expected = locations;
        std::sort(expected.begin(), expected.end(), [&](int a, int b) { return f.inverse(a) < f.inverse(b); });
        EXPECT_EQ(found, expected) << count;
    }
}

TEST(TablePathTest, CoincidingLocationsHaveNoMagnitude) {
    for (GenericGF* f : {&GenericGF::AztecParam, &GenericGF::AztecData12}) {
        ReedSolomonDecoder decoder(f);
        const GenericGFPoly omega(f, {3, 1});
        expectThrowMessage<ArithmeticException>([&] { decoder.findErrorMagnitudes(omega, {5, 7, 5}, true); },
                                                "Arithmetic Exception");
    }
}

}  // namespace
}  // namespace ReedSolomon
}  // namespace Aztec
