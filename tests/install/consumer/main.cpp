// Uses the library the way an application would: through the package's
// include directory alone, in a project whose own standard is older.
#include <cmath>
#include <cstdio>
#include <vector>

#include <kavbarcodereader/core/math/LinearAlgebra.h>
#include <kavbarcodereader/core/math/PointF.h>
#include <kavbarcodereader/core/math/Transformation.h>
#include <kavbarcodereader/reader/KavBarcodeReader.h>
#include <kavbarcodereader/reedsolomon/GenericGF.h>
#include <kavbarcodereader/reedsolomon/ReedSolomonDecoder.h>

static_assert(__cplusplus >= 201703L, "the library's target must carry C++17 to its users");
#if __has_include("core/math/PointF.h") || __has_include("reader/KavBarcodeReader.h")
#error "the library's source folders are on the include path, where they clash with other libraries"
#endif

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

  const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
  const std::vector<std::uint8_t> uniform(640 * 480, 200);
  if (!reader->recognize(uniform, 640, 480).empty()) return 1;
  std::puts("consumer ok");
  return 0;
}
