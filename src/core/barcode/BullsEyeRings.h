#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/barcode/ByteScan.h"
#include "core/barcode/RegionFill.h"
#include "core/image/GrayBuf.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

// The rings of a bull's-eye around a centre, on the binarised image: the changes between
// dark and light along the row and the column through the centre, the ring fill of the
// outermost light ring of the form (compact: the fourth change, full-range: the sixth)
// with its tests, the corners that its farthest pixels give, and the line fits that
// move them to the centres of the ring's corner modules.
class BullsEyeRings {
public:
    // Positions of the first six dark/light changes along the row and the column
    // through a centre, outwards in each direction (-1 where none came).
    struct EdgeScan {
        std::int64_t cx = 0;
        std::int64_t cy = 0;
        std::array<ByteScan::Changes, 4> changes{};  // left, right, top, bottom
    };
    // Where the form's outermost light ring lies by the scan: the first pixel beyond its
    // change in each direction (the image's edge where none came), the ring point to
    // fill from and the ring fill's area.
    struct Geometry {
        std::int64_t left, right, top, bottom;
        bool allFound;
        std::int64_t ringX, ringY;
        RegionFill::Area area;
    };
    // A window of freshly binarised pixels: columns [left, right), rows [top, bottom).
    struct Window {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
    };
    // The ring fill and, when its tests pass, the corners: top-left, top-right,
    // bottom-right, bottom-left as seen in the image.
    struct Ring {
        RegionFill::Area area;
        RegionFill::Tally tally;
        std::optional<std::array<Math::PointF, 4>> corners;
    };

    // Beyond the image every pixel reads light.
    static EdgeScan scanEdges(const Image::GrayBuf& mono, std::int64_t cx, std::int64_t cy);
    // Nothing when the scanned extent is no square's (aspect beyond 0.5 … 2).
    static std::optional<Geometry> geometry(const EdgeScan& scan, bool fullRange, int width, int height);
    // The ring fill of the form and its tests; nothing when the ring point is dark or the
    // aspect test fails (no fill is made then), no corners when the fill covers nearly
    // half of its box (it stops there) or fails a test.
    static std::optional<Ring> locate(Image::GrayBuf& mono, RegionFill& fill, const EdgeScan& scan, bool fullRange);
    // Whether the window cut the rings off: every direction shows a change inside it, but
    // a form's outermost light ring or its ring fill's area does not lie within it.
    static bool cutOff(const EdgeScan& scan, const Window& fresh, int width, int height);
    // Whether the changes inside the window look like a bull's-eye's rings around the
    // scan's centre: in every direction at least two, the first four about one module
    // apart, the first within a module; the module about the same in opposite directions.
    static bool ringLike(const EdgeScan& scan, const Window& fresh);

    // One line through each side of the ring marks in the ring's area, the sides told
    // apart by the diagonals; neighbouring sides meet at the new corners.
    static void fitCorners(const Image::GrayBuf& mono, const RegionFill::Area& ring,
                           std::array<Math::PointF, 4>& corners);
    // The box around the corners widened by four elevenths of its size on each side:
    // left, right, top, bottom.
    static std::array<std::int32_t, 4> boundingBox(const std::array<Math::PointF, 4>& corners);
    // The side test (shortest / longest side at least 0.5) and the diagonal test (ratio
    // within 0.5 … 2.0) on four points in cyclic order.
    static bool formsSquare(const std::array<Math::PointI, 4>& p);
};

}  // namespace Barcode
}  // namespace AztecCore
