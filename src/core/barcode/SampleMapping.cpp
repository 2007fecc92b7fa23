/*
 * Builds mappings from four point pairs or from the bull's-eye corners, and carries single samples
 * through the stored one. The static helpers leave that stored mapping untouched.
 */
#include "core/barcode/SampleMapping.h"

#include <cmath>

#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {

void SampleMapping::set(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4, Math::PointF q1,
                        Math::PointF q2, Math::PointF q3, Math::PointF q4) {
    mapping = Math::LinearAlgebra::calc4PointsTransformation(p1, p2, p3, p4, q1, q2, q3, q4);
}

void SampleMapping::noteSample(Math::PointF p) {
    // The image point follows the mapping as it stands now; a later set does not refresh it.
    samplePoint = p;
    mapping.transform(&samplePoint, &sampleImagePoint);
}

Math::Transformation SampleMapping::shiftedByHalfPixel(const Math::Transformation& t) {
    Math::Transformation s = t;
    // Adding 0.5 to a quotient adds half its denominator, c6·x + c7·y + 1, to the numerator.
    s.c0 = t.c0 + 0.5 * t.c6;
    s.c1 = t.c1 + 0.5 * t.c7;
    s.c2 = t.c2 + 0.5;
    s.c3 = t.c3 + 0.5 * t.c6;
    s.c4 = t.c4 + 0.5 * t.c7;
    s.c5 = t.c5 + 0.5;
    return s;
}

Math::Transformation SampleMapping::affineFromCorners(const std::array<Math::PointF, 4>& c, double k) {
    const Math::PointF& tl = c[0];
    const Math::PointF& tr = c[1];
    const Math::PointF& br = c[2];
    const Math::PointF& bl = c[3];
    Math::Transformation t;
    // Averages two opposite sides, each 2k modules long: k = 5 with x from 10 to 110 gives 200 /
    // 20 = 10 pixels per module.
    t.c0 = ((tr.x + br.x) - (tl.x + bl.x)) / (4.0 * k);
    t.c1 = ((bl.x + br.x) - (tl.x + tr.x)) / (4.0 * k);
    t.c2 = (tl.x + tr.x + br.x + bl.x) / 4.0 + 0.5;
    t.c3 = ((tr.y + br.y) - (tl.y + bl.y)) / (4.0 * k);
    t.c4 = ((bl.y + br.y) - (tl.y + tr.y)) / (4.0 * k);
    t.c5 = (tl.y + tr.y + br.y + bl.y) / 4.0 + 0.5;
    return t;
}

bool SampleMapping::allFinite(const Math::Transformation& t) {
    for (double c : {t.c0, t.c1, t.c2, t.c3, t.c4, t.c5, t.c6, t.c7})
        if (!std::isfinite(c)) return false;
    return true;
}

}  // namespace Barcode
}  // namespace AztecCore
