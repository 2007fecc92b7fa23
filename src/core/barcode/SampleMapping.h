#pragma once

#include <array>

#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// The mapping from module space into the image that samples go through, and the last
// single sample taken through it: its module position and where the mapping put it.
class SampleMapping {
public:
    Math::Transformation mapping;
    Math::PointF samplePoint;
    Math::PointF sampleImagePoint;

    // The mapping that sends p1 … p4 to q1 … q4.
    void set(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4, Math::PointF q1, Math::PointF q2,
             Math::PointF q3, Math::PointF q4);
    // Records a sample taken at the module position p.
    void noteSample(Math::PointF p);

    // The mapping followed by a shift of half a pixel in x and y, so that truncating its
    // results picks the pixel nearest to the mapped point.
    static Math::Transformation shiftedByHalfPixel(const Math::Transformation& t);
    // The affine mapping closest to the bull's-eye corners (at module positions (±k, ±k)),
    // with the origin at their mean. Its image coordinates are moved by half a pixel so
    // that truncating them picks the pixel nearest to the point.
    static Math::Transformation affineFromCorners(const std::array<Math::PointF, 4>& corners, double k);
    static bool allFinite(const Math::Transformation& t);
};

}  // namespace Barcode
}  // namespace AztecCore
