#pragma once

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
};

}  // namespace Barcode
}  // namespace AztecCore
