// Uses the installed package the way an application would.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/math/LinearAlgebra.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/ReedSolomonDecoder.h"

int main() {
  using AztecCore::Math::PointF;
  const auto t = AztecCore::Math::LinearAlgebra::calc4PointsTransformation(
      PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16),
      PointF(100, 50), PointF(132, 50), PointF(132, 82), PointF(100, 82));
  PointF in(8, 8), out;
  t.transform(&in, &out);
  if (std::fabs(out.x - 116) > 1e-9 || std::fabs(out.y - 66) > 1e-9) return 1;

  Aztec::ReedSolomon::ReedSolomonDecoder decoder(&Aztec::ReedSolomon::GenericGF::AztecParam);
  std::vector<int> block(7, 0);  // the all-zero block is a valid codeword
  if (decoder.decode(block, 5) != 0) return 1;
  std::puts("consumer ok");
  return 0;
}
