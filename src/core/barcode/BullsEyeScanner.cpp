#include "core/barcode/BullsEyeScanner.h"

#include "core/barcode/RingProfile.h"
#include "core/barcode/RowBinariser.h"
#include "core/barcode/RowPatterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace AztecCore {
namespace Barcode {
namespace {

constexpr int kLinesPerBands = 2;
// Share of a row pattern's contrast that each of its inner edges must climb in one pixel.
constexpr float kMinEdgeStep = 0.2f;
constexpr double kSqrt2 = 1.4142135623730951;
// A square tilted by 50° still has module widths along its sides and diagonals within
// these ratios.
constexpr double kMaxWidthRatio = 2.5;
constexpr double kMaxSideRatio = 2.2;
// Modules of 2 px foreshortened by a tilt of 50° measure about 1.6 px.
constexpr double kMinModule = 1.5;
// How many runs a confirmation line reaches either way of its point. A full-range
// bull's-eye ends six and a half runs from the centre, and the run beyond must be seen;
// the first column does not know its runs yet, which tilt may make twice the row's, and
// reaches far enough for a compact bull's-eye then.
constexpr double kLineRuns = 9.0;
// Patterns along the first column tried as the centre's row, middle first.
constexpr int kMaxTries = 4;
constexpr double kFirstColumnRuns = 9.0;

struct Frame {
    const std::uint8_t* pixels;
    int width;
    int height;
    std::size_t stride;

    const std::uint8_t* row(int y) const { return pixels + static_cast<std::size_t>(y) * stride; }
};

struct RowHit {
    double x;  // centre of the centre run
    int y;
    double unit;  // mean length of the four runs around the centre run
    RingProfile::Levels levels;
};

// ---- Row scan -------------------------------------------------------------------------

// Binarisation levels from the pattern's own darkest and lightest values, run by run.
RingProfile::Levels patternLevels(const std::uint8_t* row, const std::int32_t* t, int c,
                                  bool centreDark, RowBinariser::Kernel kernel) {
    int darkSum = 0, lightSum = 0, darkRuns = 0, lightRuns = 0;
    for (int r = c - 2; r <= c + 2; ++r) {
        const bool dark = centreDark == (((r - c) & 1) == 0);
        if (dark) {
            darkSum += RowBinariser::darkest(row, t[r], t[r + 1], kernel);
            ++darkRuns;
        } else {
            lightSum += RowBinariser::lightest(row, t[r], t[r + 1], kernel);
            ++lightRuns;
        }
    }
    const float dark = static_cast<float>(darkSum) / static_cast<float>(darkRuns);
    const float light = static_cast<float>(lightSum) / static_cast<float>(lightRuns);
    return {(dark + light) / 2.0f, std::max(2.0f, (light - dark) / 6.0f), light - dark};
}

// Whether the four edges around the centre run are steep: printed rings change from dark
// to light within a pixel or two even when blurred, where smooth texture (shadows, cloth,
// out-of-focus background) changes over many. Each edge needs a step between neighbouring
// pixels of a fifth of the pattern's contrast within half a run of it.
bool hasSharpEdges(const std::uint8_t* row, int width, const std::int32_t* t, int c, double unit,
                   float contrast, RowBinariser::Kernel kernel) {
    const int half = static_cast<int>(std::ceil(unit / 2.0));
    // Whole grey steps: one reaches the share where it reaches the share rounded up.
    const float needed = std::ceil(kMinEdgeStep * contrast);
    const int least = !(needed <= 256.0f) ? 256 : static_cast<int>(needed);
    for (int e = c - 1; e <= c + 2; ++e)
        if (!RowBinariser::hasStep(row, width, std::max(1, t[e] - half),
                                   std::min(width - 1, t[e] + half), least, kernel))
            return false;
    return true;
}

// Confirms row hits along the column, the row and the diagonals through their centre.
class Confirmer {
public:
    explicit Confirmer(const Frame& frame) : frame_(frame) {}

    bool confirm(const RowHit& hit, BullsEyeCandidate& out) {
        const double u = hit.unit;
        const int reach = reachFor(kFirstColumnRuns, u);
        // The hit may lie on a chord up to one and a half modules off the centre, and the
        // column's modules may be twice as long as the row's (tilt).
        const int x0 = static_cast<int>(std::lround(hit.x));
        RingProfile::Fits firstFits;
        RingProfile::Limits first{3.5 * u + 2.0, 1.8};
        fits(x0, hit.y, 0, 1, reach, hit.levels, first, firstFits);
        if (firstFits.count == 0) {
            // The column may pass beside a thin (sheared or blurred) centre module.
            first.filledCentre = true;
            line_.fitsNearPoint(first, firstFits);
        }
        // Where the column shows several patterns in a row (a slanted or full-range
        // bull's-eye), each may lead to a consistent set of lines; the bull's-eye's centre
        // is the one with the most equal rings around it.
        std::array<int, RingProfile::maxFits> order{};
        const int tries = std::min(RingProfile::byRowMiddle(firstFits, order), kMaxTries);
        BullsEyeCandidate best;
        int bestRings = -1;
        for (int i = 0; i < tries; ++i) {
            const RingProfile::Fit& fit = firstFits.fit[static_cast<std::size_t>(order[i])];
            const int y1 = static_cast<int>(std::lround(hit.y + fit.centre));
            BullsEyeCandidate candidate;
            int rings = 0;
            if (confirmFrom(x0, y1, u, reachFor(kLineRuns, std::max(u, fit.unit)), hit.levels,
                            candidate, rings) &&
                (rings > bestRings || (rings == bestRings && candidate.score > best.score))) {
                best = candidate;
                bestRings = rings;
            }
        }
        if (bestRings < 0) return false;
        out = best;
        return true;
    }

private:
    // The rest of the confirmation, from a point on the column through the centre.
    bool confirmFrom(int x0, int y1, double u, int reach, RingProfile::Levels levels,
                     BullsEyeCandidate& out, int& rings) {
        const RingProfile::Limits near{1.5 * u + 2.0, 1.7};
        RingProfile::Fit row = nearest(x0, y1, 1, 0, reach, levels, near);
        if (!row.found) return false;
        double cx = x0 + row.centre;
        int x1 = static_cast<int>(std::lround(cx));
        RingProfile::Fit column = nearest(x1, y1, 0, 1, reach, levels, near);
        if (!column.found) return false;
        double cy = y1 + column.centre;
        // The middle of a chord off the centre of a turned bull's-eye lies off the centre
        // too: once more through the better point.
        const int y2 = static_cast<int>(std::lround(cy));
        if (y2 != y1) {
            row = nearest(x1, y2, 1, 0, reach, levels, near);
            if (!row.found) return false;
            cx = x1 + row.centre;
            x1 = static_cast<int>(std::lround(cx));
            column = nearest(x1, y2, 0, 1, reach, levels, near);
            if (!column.found) return false;
            cy = y2 + column.centre;
        }
        // Each diagonal through the pixel whose diagonal passes nearest the centre.
        const RingProfile::Limits nearDiagonal{near.radius / kSqrt2, near.maxCentre};
        const int downY = x1 - static_cast<int>(std::lround(cx - cy));
        reach = reachFor(kLineRuns, std::max(row.unit, column.unit));
        const RingProfile::Fit down = nearest(x1, downY, 1, 1, reach, levels, nearDiagonal);
        if (!down.found) return false;
        const int upY = static_cast<int>(std::lround(cx + cy)) - x1;
        const RingProfile::Fit up = nearest(x1, upY, 1, -1, reach, levels, nearDiagonal);
        if (!up.found) return false;
        if (row.darkCentre != column.darkCentre || row.darkCentre != down.darkCentre ||
            row.darkCentre != up.darkCentre)
            return false;

        // Least squares over the four lines, each fixing the centre along its direction:
        // x along the row, y along the column, x + y and x - y along the diagonals.
        const double sum = x1 + downY + 2.0 * down.centre;
        const double difference = x1 - upY + 2.0 * up.centre;
        const double x = (cx + (sum + difference) / 2.0) / 2.0;
        const double y = (cy + (sum - difference) / 2.0) / 2.0;

        // Module widths along the four lines, in pixels.
        const double alongRow = row.unit, alongColumn = column.unit;
        const double alongDown = down.unit * kSqrt2, alongUp = up.unit * kSqrt2;
        const double longest = std::max({alongRow, alongColumn, alongDown, alongUp});
        const double shortest = std::min({alongRow, alongColumn, alongDown, alongUp});
        if (longest > kMaxWidthRatio * shortest) return false;
        if (std::max(alongRow, alongColumn) > kMaxSideRatio * std::min(alongRow, alongColumn))
            return false;
        if (std::hypot(x - cx, y - cy) > 0.75 * shortest + 0.5) return false;

        const double straight = (alongRow + alongColumn) / 2.0;
        const double diagonal = (alongDown + alongUp) / 2.0;
        out.centre = Math::PointF(x, y);
        // 1 / w0² + 1 / w45² of a square's widths along its sides and its diagonals lies
        // within 1.5 … 1.71 over all turns, over its module's square.
        out.moduleSize =
            std::sqrt(1.6 / (1.0 / (straight * straight) + 1.0 / (diagonal * diagonal)));
        // Finer than the finest symbol the scan can see, tilted: a pattern of single
        // pixels, as a fine checkerboard, which alternates along every line.
        if (out.moduleSize < kMinModule) return false;
        out.polarity = row.darkCentre ? BullsEyeCandidate::Polarity::DarkCentre
                                      : BullsEyeCandidate::Polarity::LightCentre;
        out.form = formOf({row.ringsBefore, row.ringsAfter, column.ringsBefore, column.ringsAfter,
                           down.ringsBefore, down.ringsAfter, up.ringsBefore, up.ringsAfter});
        out.score = (row.quality + column.quality + down.quality + up.quality) / 4.0;
        rings = row.ringsBefore + row.ringsAfter + column.ringsBefore + column.ringsAfter +
                down.ringsBefore + down.ringsAfter + up.ringsBefore + up.ringsAfter;
        return true;
    }

    // Pixels either way of a line's point that hold `runs` runs of `unit` pixels.
    static int reachFor(double runs, double unit) {
        return std::clamp(static_cast<int>(runs * unit) + 4, 16, RingProfile::maxReach);
    }

    void fits(int x, int y, int dx, int dy, int reach, RingProfile::Levels levels,
              RingProfile::Limits limits, RingProfile::Fits& out) {
        line_.sample(frame_.pixels, frame_.width, frame_.height, frame_.stride, x, y, dx, dy,
                     reach);
        line_.binarise(levels);
        line_.fitsNearPoint(limits, out);
    }

    // The pattern nearest the point; failing that, the nearest with a filled-in centre:
    // blur fills a small centre module in, first where lines cross it near its corners,
    // and a line a little off the centre crosses the first ring instead.
    RingProfile::Fit nearest(int x, int y, int dx, int dy, int reach, RingProfile::Levels levels,
                             RingProfile::Limits limits) {
        RingProfile::Fits found;
        fits(x, y, dx, dy, reach, levels, limits, found);
        if (found.count == 0) {
            limits.filledCentre = true;
            line_.fitsNearPoint(limits, found);
        }
        return RingProfile::nearest(found);
    }

    // Six equal rings on (almost) every half-line make a full-range bull's-eye; a compact
    // one has four, and the data beyond them repeats the pattern by chance now and then.
    static AztecSubtype formOf(std::array<int, 8> rings) {
        const auto six = std::count_if(rings.begin(), rings.end(), [](int r) { return r >= 5; });
        if (six >= 7) return FullRange;
        if (six <= 4) return Compact;
        return None;
    }

    const Frame& frame_;
    RingProfile line_;
};

// Turns the row hits of one frame into candidates. The hits are gathered first and then
// confirmed nearest to the frame's centre first, so that where a frame holds more than the
// confirmations allow (a page of small print), those near the centre are the ones tried.
// Each group of neighbouring hits is tried middle first until one is confirmed, unless a
// candidate already covers it. A group keeps no more than its row and its changes until it
// is tried: most groups of a page of print never are.
class HitConfirmation {
public:
    HitConfirmation(const Frame& frame, RowBinariser::Kernel kernel)
        : frame_(frame), kernel_(kernel), confirmer_(frame) {}

    // Runs [first, last] around which the changes t of row y read a row hit.
    void addGroup(int y, const std::int32_t* t, int first, int last) {
        const int middle = (first + last) / 2;
        const double x = (t[middle] + t[middle + 1]) / 2.0;
        groups_.push_back(
            {y, changes_.size(), last - first + 1, (first - kRunsBefore) & 1,
             std::hypot(x - (frame_.width - 1) / 2.0, y - (frame_.height - 1) / 2.0)});
        changes_.insert(changes_.end(), t + first - kRunsBefore, t + last + kRunsAfter + 1);
    }

    std::vector<BullsEyeCandidate> confirmed() {
        // Nearest first, groups at the same distance in the order they were found: sorted
        // as small keys, as a page of print makes thousands of groups.
        std::vector<std::pair<double, std::size_t>> order(groups_.size());
        for (std::size_t i = 0; i < groups_.size(); ++i) order[i] = {groups_[i].distance, i};
        std::sort(order.begin(), order.end());
        std::vector<BullsEyeCandidate> found;
        int confirmations = 0;
        for (const auto& key : order) {
            const Group& group = groups_[key.second];
            // The group's changes, with its first hit's centre run at index kRunsBefore.
            const std::int32_t* t = changes_.data() + group.changes;
            const std::uint8_t* row = frame_.row(group.y);
            const int first = kRunsBefore, last = kRunsBefore + group.size - 1;
            const int middle = (first + last) / 2;
            for (int k = 0; k < group.size; ++k) {
                const int c = middle + ((k & 1) != 0 ? (k + 1) / 2 : -(k / 2));
                if (c < first || c > last) continue;
                RowHit hit;
                if (!hitAt(row, group.y, t, c, ((c + group.parity) & 1) != 0, hit)) continue;
                if (covered(found, hit)) break;
                if (confirmations >= BullsEyeScanner::maxConfirmations) return found;
                ++confirmations;
                BullsEyeCandidate candidate;
                if (confirmer_.confirm(hit, candidate)) {
                    found.push_back(candidate);
                    break;
                }
            }
        }
        return found;
    }

private:
    // Changes kept before a group's first centre run and after its last one.
    static constexpr int kRunsBefore = 3;
    static constexpr int kRunsAfter = 4;

    struct Group {
        int y;
        std::size_t changes;  // where its changes begin in changes_
        int size;             // centre runs
        int parity;           // 1 when its first change begins a dark run (rows begin light)
        double distance;      // of its middle one from the frame's centre
    };

    // The hit around run c of row y, which reads the pattern, unless its edges are too soft
    // to be printed rings.
    bool hitAt(const std::uint8_t* row, int y, const std::int32_t* t, int c, bool centreDark,
               RowHit& hit) const {
        const double unit = RowPatterns::unitAround(t, c);
        const RingProfile::Levels levels = patternLevels(row, t, c, centreDark, kernel_);
        if (!hasSharpEdges(row, frame_.width, t, c, unit, levels.contrast, kernel_)) return false;
        const float left =
            RingProfile::crossingBefore(row, t[c - 1], t[c], levels.threshold, centreDark);
        const float right =
            RingProfile::crossingBefore(row, t[c], t[c + 1], levels.threshold, !centreDark);
        hit = {(left + right) / 2.0, y, unit, levels};
        return true;
    }

    static bool covered(const std::vector<BullsEyeCandidate>& found, const RowHit& hit) {
        return std::any_of(found.begin(), found.end(), [&](const BullsEyeCandidate& c) {
            const double reach = 2.5 * c.moduleSize;
            return std::abs(c.centre.x - hit.x) <= reach && std::abs(c.centre.y - hit.y) <= reach;
        });
    }

    const Frame& frame_;
    RowBinariser::Kernel kernel_;
    Confirmer confirmer_;
    std::vector<Group> groups_;
    std::vector<std::int32_t> changes_;
};

// Neighbouring hits are one bull's-eye crossed at a slant: one group of up to maxFits runs.
// The row's runs tested one by one, as the plain kernel does; the vector path must give
// the same groups.
void addGroupsRunByRun(HitConfirmation& hits, int y, const std::int32_t* t, int lastEdge) {
    for (int c = 3; c + 4 <= lastEdge; ++c) {
        double unit = 0.0;
        if (!RowPatterns::isPattern(t, c, unit)) continue;
        int last = c;
        while (last + 5 <= lastEdge && last - c < RingProfile::maxFits - 1 &&
               RowPatterns::isPattern(t, last + 1, unit))
            ++last;
        hits.addGroup(y, t, c, last);
        c = last;
    }
}

// The same groups from the runs that read the pattern, in increasing order.
void addGroupsOfPatterns(HitConfirmation& hits, int y, const std::int32_t* t,
                         const std::int32_t* patterns, int count) {
    for (int i = 0; i < count;) {
        const int c = patterns[i++];
        int last = c;
        while (i < count && patterns[i] == last + 1 && last - c < RingProfile::maxFits - 1) {
            ++last;
            ++i;
        }
        hits.addGroup(y, t, c, last);
    }
}

}  // namespace

BullsEyeScanner::BullsEyeScanner(std::size_t maxCandidates, RowBinariser::Kernel kernel)
    : maxCandidates_(maxCandidates), kernel_(kernel) {}

std::vector<BullsEyeCandidate> BullsEyeScanner::scan(const Image::GrayView& frame) {
    if (!frame.isValid()) return {};
    return scan(frame.row(0), frame.width(), frame.height(), frame.stride());
}

std::vector<BullsEyeCandidate> BullsEyeScanner::scan(const std::uint8_t* pixels, int width,
                                                     int height, std::size_t stride) {
    if (pixels == nullptr || width < 1 || height < 1 || width > maxSide || height > maxSide ||
        stride < static_cast<std::size_t>(width))
        return {};
    // The frame's last byte must be addressable: stride × (height - 1) + width bytes.
    const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
    if (stride > (limit - static_cast<std::size_t>(width)) / static_cast<std::size_t>(height))
        return {};

    const Frame frame{pixels, width, height, stride};
    const int blocks = RowBinariser::blockCount(width);
    for (auto* buffer : {&blockMean_, &blockMin_, &blockMax_, &bandLow_, &bandHigh_})
        buffer->resize(static_cast<std::size_t>(blocks));
    changes_.resize(static_cast<std::size_t>(width) + 2 + RowPatterns::lookAhead);
    patterns_.resize(static_cast<std::size_t>(width) + 2);
    const RowBinariser::Kernel kernel = kernel_;
    const int noise = RowBinariser::noiseBand(pixels, width, height, stride, kernel);
    HitConfirmation hits(frame, kernel);

    int activeBlocks = 0;
    for (int y = rowStep / 2, line = 0; y < height; y += rowStep, ++line) {
        const std::uint8_t* row = frame.row(y);
        // Two scan lines share the bands of the first: lighting changes little over a few
        // rows, and the statistics are half the cost of a line.
        if (line % kLinesPerBands == 0) {
            RowBinariser::blockStatistics(row, width, blockMean_.data(), blockMin_.data(),
                                          blockMax_.data(), kernel);
            activeBlocks = RowBinariser::blockBands(blocks, blockMean_.data(), blockMin_.data(),
                                                    blockMax_.data(), noise, bandLow_.data(),
                                                    bandHigh_.data(), kernel);
        }
        if (activeBlocks == 0) continue;
        // The changes between a virtual one at the row's start and one at its end, so that
        // the first and the last run are closed.
        std::int32_t* t = changes_.data();
        t[0] = 0;
        const int count = RowBinariser::colourChanges(row, width, bandLow_.data(), bandHigh_.data(),
                                                      t + 1, kernel);
        t[count + 1] = width;
        const int lastEdge = count + 1;
        std::fill_n(t + lastEdge + 1, RowPatterns::lookAhead, width);
        if (kernel_ == RowBinariser::Kernel::Plain) {
            addGroupsRunByRun(hits, y, t, lastEdge);
        } else {
            const int found =
                RowPatterns::find(t, 3, lastEdge - 4, patterns_.data(), kernel_);
            addGroupsOfPatterns(hits, y, t, patterns_.data(), found);
        }
    }
    return ranked(hits.confirmed(), width, height);
}

std::vector<BullsEyeCandidate> BullsEyeScanner::ranked(std::vector<BullsEyeCandidate> found,
                                                       int width, int height) const {
    // Two confirmations of one bull's-eye (hits that came before the first was confirmed):
    // the better stays.
    std::vector<BullsEyeCandidate> unique;
    for (const BullsEyeCandidate& c : found) {
        auto same = std::find_if(unique.begin(), unique.end(), [&](const BullsEyeCandidate& k) {
            return c.centre.dist(k.centre) < 2.0 * std::max(c.moduleSize, k.moduleSize);
        });
        if (same == unique.end())
            unique.push_back(c);
        else if (c.score > same->score)
            *same = c;
    }
    if (unique.size() > maxCandidates_) {
        std::stable_sort(unique.begin(), unique.end(),
                         [](const BullsEyeCandidate& a, const BullsEyeCandidate& b) {
                             return a.score > b.score;
                         });
        unique.resize(maxCandidates_);
    }
    const Math::PointF middle((width - 1) / 2.0, (height - 1) / 2.0);
    std::stable_sort(unique.begin(), unique.end(),
                     [&](const BullsEyeCandidate& a, const BullsEyeCandidate& b) {
                         return a.centre.dist(middle) < b.centre.dist(middle);
                     });
    return unique;
}

}  // namespace Barcode
}  // namespace AztecCore
