#include "core/barcode/SampleMapping.h"

#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {

void SampleMapping::set(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4, Math::PointF q1,
                        Math::PointF q2, Math::PointF q3, Math::PointF q4) {
    mapping = Math::LinearAlgebra::calc4PointsTransformation(p1, p2, p3, p4, q1, q2, q3, q4);
}

void SampleMapping::noteSample(Math::PointF p) {
    samplePoint = p;
    mapping.transform(&samplePoint, &sampleImagePoint);
}

}  // namespace Barcode
}  // namespace AztecCore
