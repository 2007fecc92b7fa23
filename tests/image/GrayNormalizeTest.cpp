#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/image/GrayBuf.h"

namespace AztecCore {
namespace Image {
namespace {

// Every value of every range, against the stretch formula itself:
// (p - min) * 255 / range in unsigned arithmetic, truncating.
TEST(GrayNormalize, EveryValueOfEveryRangeFollowsTheFormula) {
    const std::pair<uint32_t, uint32_t> ranges[] = {{0, 255}, {0, 1}, {254, 255}, {7, 7}, {13, 200}, {100, 101},
                                                    {1, 254}, {0, 3},  {128, 255}, {90, 97}};
    for (const auto& [lowest, highest] : ranges) {
        std::vector<uint8_t> bytes;
        for (uint32_t v = highest + 1; v-- > lowest;) bytes.push_back(static_cast<uint8_t>(v));
        GrayBuf image(bytes, static_cast<int>(bytes.size()), 1);
        image.normalize();
        const uint32_t range = highest > lowest ? highest - lowest : 1;
        for (std::size_t x = 0; x < bytes.size(); ++x) {
            ASSERT_EQ(image.get(static_cast<int>(x), 0), (bytes[x] - lowest) * 255u / range)
                << lowest << "-" << highest << " at " << x;
        }
    }
}

// The extremes may sit anywhere, not only at (0, 0) or in the first row.
TEST(GrayNormalize, ExtremesAnywhereInALargerImage) {
    std::vector<uint8_t> bytes(37 * 23, 120);
    bytes[37 * 22 + 36] = 60;  // last pixel
    bytes[37 * 11 + 5] = 180;
    GrayBuf image(bytes, 37, 23);
    image.normalize();
    EXPECT_EQ(image.get(36, 22), 0u);
    EXPECT_EQ(image.get(5, 11), 255u);
    EXPECT_EQ(image.get(0, 0), 127u);  // 60 * 255 / 120
}

}  // namespace
}  // namespace Image
}  // namespace AztecCore
