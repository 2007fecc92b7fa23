#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace AztecCore {
namespace Barcode {

// The grey values along one straight line through a point of a frame, binarised with
// hysteresis into runs, and the bull's-eye patterns along it: a centre run between at
// least three runs of about its length on either side (the rings), then a run at least
// half as long (the outermost ring, which data next to it may widen). Rows and columns are
// sampled at every pixel, diagonals at every half step.
class RingProfile {
public:
    // Grey midpoint and hysteresis half band of the binarisation, and the contrast they
    // were taken from.
    struct Levels {
        float threshold = 0.0f;
        float band = 0.0f;
        float contrast = 0.0f;
    };

    // A pattern along the line. Positions and lengths are in steps of the line: pixels
    // along rows and columns, diagonal steps (√2 pixels) along diagonals.
    struct Fit {
        bool found = false;
        double centre = 0.0;  // middle of the centre run, from the line's point
        double unit = 0.0;    // mean run length
        int ringsBefore = 0;  // equal rings before and after the centre run: 3 to 6
        int ringsAfter = 0;
        bool darkCentre = false;
        double quality = 0.0;  // 1 - mean relative deviation of the inner runs
    };

    struct Limits {
        double radius;     // the centre run's middle lies this close to the point, in steps
        double maxCentre;  // the centre run is at most this many units long
        // Accept, instead, a centre module that blur has filled in: a run of three units in
        // the first ring's colour between at least two equal runs on either side. Lines
        // through the first ring rather than the centre module look the same.
        bool filledCentre = false;
    };

    static constexpr int maxFits = 8;
    struct Fits {
        std::array<Fit, maxFits> fit;
        std::array<int, maxFits> run;  // index of each one's centre run
        int count = 0;
    };

    // Lines reach at most this far from their point, in pixels.
    static constexpr int maxReach = 240;

    // Samples the line through (x, y) with step (dx, dy), each -1, 0 or 1, not both 0, at
    // most `reach` pixels either way and never outside the frame; (x, y) must lie inside.
    void sample(const std::uint8_t* pixels, int width, int height, std::size_t stride, int x, int y,
                int dx, int dy, int reach);
    void binarise(Levels levels);
    // The patterns whose centre runs lie within the limits, in order along the line.
    void fitsNearPoint(Limits limits, Fits& out) const;

    // The fit nearest the line's point; not found when there is none.
    static Fit nearest(const Fits& fits);
    // The fits of the row of neighbouring centre runs around the nearest one, its middle
    // first: a line through a bull's-eye turned by about 45° crosses a row of equal runs in
    // which every run has three equal ones on either side, and the centre is that row's
    // middle. Returns how many indices were written into `order`.
    static int byRowMiddle(const Fits& fits, std::array<int, maxFits>& order);

    // Sub-pixel position where the grey values s[] cross `threshold` last before sample
    // `change`, the first sample of a new run; `from` is the first sample of the run that
    // ends there. Without such a crossing, the middle between `change` and the sample
    // before it.
    static float crossingBefore(const std::uint8_t* s, int from, int change, float threshold,
                                bool toDark);

private:
    static constexpr int maxSamples = 4 * maxReach + 1;

    float runLength(int i) const { return edge_[index(i) + 1] - edge_[index(i)]; }
    float edge(int i) const { return edge_[index(i)]; }
    bool runDark(int i) const { return firstDark_ != ((i & 1) != 0); }
    static std::size_t index(int i) { return static_cast<std::size_t>(i); }
    int ringsFrom(int c, int direction, int firstRing, int firstRun, double unit) const;
    Fit fitAt(int c) const;
    Fit filledCentreAt(int c) const;

    std::array<std::uint8_t, maxSamples> value_{};
    int size_ = 0;
    int origin_ = 0;
    // Samples per step: 2 along diagonals.
    int samplesPerStep_ = 1;
    // Run i lies between edge_[i] and edge_[i + 1] (sub-sample positions); the first and
    // the last run are cut by the line's ends.
    std::array<float, maxSamples + 1> edge_{};
    int runs_ = 0;
    bool firstDark_ = false;
};

}  // namespace Barcode
}  // namespace AztecCore
