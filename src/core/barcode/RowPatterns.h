#pragma once

#include <cstdint>

#include "core/barcode/RowBinariser.h"

namespace AztecCore {
namespace Barcode {

// The row test of the bull's-eye scan: the runs of a binarised row around which the runs
// read "outer, two equal, centre, two equal, outer". A textured row changes colour every
// few pixels and nearly every run fails the test at random, so that a test run by run pays
// for mispredicted branches more than for its arithmetic; the vector kernel (SSE2 on x86,
// the compiler's vector types elsewhere: NEON on ARM) tests eight runs at once without a
// branch per run and gives exactly the plain kernel's runs. On x86 it packs a stretch of
// run lengths to 16 bits once, and drops eight centres at once when none has both its
// neighbouring runs and the runs beyond them equal, as most of a textured row has not.
class RowPatterns {
public:
    using Kernel = RowBinariser::Kernel;

    // The vector kernel where this build has one, otherwise the plain one.
    static Kernel fastest();

    // Longest run (in pixels) that counts as one module.
    static constexpr int maxUnit = 24;

    // Whether the runs around run c (between changes t[c] and t[c + 1]) read the pattern;
    // t[c - 3] … t[c + 4] are read. `unit` receives the four equal runs' mean length.
    static bool isPattern(const std::int32_t* t, int c, double& unit);

    // The unit that isPattern gives for run c where it reads the pattern: the mean length of
    // the two runs either side of run c; t[c - 2] … t[c + 3] are read.
    static double unitAround(const std::int32_t* t, int c) {
        return ((t[c] - t[c - 2]) + (t[c + 3] - t[c + 1])) / 4.0;
    }

    // Changes beyond t[last + 4] that find reads: eight runs at a time go past the last
    // run, whose results are dropped. The caller sets them (to t[last + 4], say).
    static constexpr int lookAhead = 9;

    // The runs c, first ≤ c ≤ last, that read the pattern, in increasing order, into `out`
    // (room for last - first + 1 entries); returns how many. t[first - 3] … t[last + 4 +
    // lookAhead] are read, and first must be at least 3.
    static int find(const std::int32_t* t, int first, int last, std::int32_t* out,
                    Kernel kernel);
};

}  // namespace Barcode
}  // namespace AztecCore
