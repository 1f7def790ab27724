#include "sensor/scene.h"

#include <algorithm>
#include <cmath>

namespace mirx::sensor {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The object drifts around this place and breathes a little; periods are long so that values
// change slowly between two requests.
constexpr double kCentre = 430.0;
constexpr double kCentreSwing = 60.0;
constexpr double kCentrePeriod = 20.0;
constexpr double kHalfWidth = 130.0;
constexpr double kHalfWidthSwing = 10.0;
constexpr double kHalfWidthPeriod = 33.0;

// Beam: brightest in the middle of the line; at the default power the peak is 85 % of full scale.
constexpr double kPeakAtDefaultPower = 0.85;
constexpr int kDefaultPower = 500;
constexpr double kBeamFloor = 0.62;
constexpr double kBeamWidth = 0.42;  // of the line length
// The shadow lets 7 % of the light through and its edges blur over 8 pixels.
constexpr double kShadowDepth = 0.93;
constexpr double kEdgeBlur = 8.0;
// Fixed-pattern noise of the CCD, in parts of full scale.
constexpr double kPatternNoise = 0.004;

struct SpacingRow {
    int pixel_count;
    int spacing;
};
constexpr SpacingRow kSpacing[] = {
    {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1180, 5},  {1280, 5},
    {1536, 6},  {2048, 8},  {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16},
    {4608, 18}, {4720, 18}, {5120, 18}, {6144, 24}, {8192, 32}, {16384, 32},
};

double Ramp(double inside) {
    return std::clamp((inside + kEdgeBlur / 2) / kEdgeBlur, 0.0, 1.0);
}

// Same value for the same pixel every time: a CCD's pixels differ, but not from scan to scan.
double PatternNoise(int pixel) {
    uint32_t h = static_cast<uint32_t>(pixel) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (static_cast<double>(h & 0xFFFF) / 65535.0 - 0.5) * 2.0;
}

std::vector<uint16_t> MovingAverage(const std::vector<uint16_t>& pixels, int order) {
    const int n = static_cast<int>(pixels.size());
    std::vector<uint64_t> sums(n + 1, 0);
    for (int i = 0; i < n; ++i) {
        sums[i + 1] = sums[i] + pixels[i];
    }
    std::vector<uint16_t> out(n);
    for (int i = 0; i < n; ++i) {
        const int lo = std::max(0, i - order / 2);
        const int hi = std::min(n, lo + order);
        out[i] = static_cast<uint16_t>((sums[hi] - sums[lo]) / static_cast<uint64_t>(hi - lo));
    }
    return out;
}

// The light of one pixel: the beam's, dimmed by the object's shadow, plus the pixel's own noise.
uint16_t Pixel(double beam, double noise, double top, const std::optional<Shadow>& object,
               double x) {
    double light = beam;
    if (object) {
        const double shade = Ramp(x - object->first) * Ramp(object->second - x);
        light *= 1 - kShadowDepth * shade;
    }
    light += noise;
    return static_cast<uint16_t>(std::lround(std::clamp(light, 0.0, top)));
}

// The line without an object, for one set of optics: the same for every reading until the
// optics change, so a reading computes again only the pixels its shadow reaches.
struct FreeLine {
    int pixel_count = 0;
    int full_scale = 0;
    int power = -1;
    std::vector<double> beam;
    std::vector<double> noise;
    std::vector<uint16_t> pixels;
};

const FreeLine& FreeLineFor(const Optics& optics) {
    // One per thread: every sensor runs on a thread of its own.
    thread_local FreeLine line;
    const int n = std::max(1, optics.pixel_count);
    if (line.pixel_count == n && line.full_scale == optics.full_scale &&
        line.power == optics.power) {
        return line;
    }
    const double top = optics.full_scale - 1;
    const double peak =
        optics.full_scale * kPeakAtDefaultPower * std::clamp(optics.power, 0, 1000) / kDefaultPower;
    line.beam.resize(n);
    line.noise.resize(n);
    line.pixels.resize(n);
    for (int i = 0; i < n; ++i) {
        const double x = i + 1;
        const double d = (x - n / 2.0) / (kBeamWidth * n);
        line.beam[i] = peak * (kBeamFloor + (1 - kBeamFloor) * std::exp(-d * d));
        line.noise[i] = kPatternNoise * optics.full_scale * PatternNoise(i);
        line.pixels[i] = Pixel(line.beam[i], line.noise[i], top, std::nullopt, x);
    }
    line.pixel_count = n;
    line.full_scale = optics.full_scale;
    line.power = optics.power;
    return line;
}

}  // namespace

Shadow Scene::At(double time) const {
    if (pinned_) {
        return *pinned_;
    }
    const double t = moving_ ? time : 0.0;
    const double centre = kCentre + kCentreSwing * std::sin(2 * kPi * t / kCentrePeriod);
    const double half = kHalfWidth + kHalfWidthSwing * std::sin(2 * kPi * t / kHalfWidthPeriod);
    return {centre - half, centre + half};
}

std::vector<uint16_t> PixelProfile(const Optics& optics, const std::optional<Shadow>& object) {
    const FreeLine& free = FreeLineFor(optics);
    const int n = free.pixel_count;
    const double top = optics.full_scale - 1;
    std::vector<uint16_t> pixels = free.pixels;
    if (object) {
        // The shade is 0 from half the blur outside either edge on (Ramp), and a pixel with no
        // shade is its free value; the range keeps a margin of two pixels beyond that.
        int lo = 0;
        int hi = n;
        if (std::isfinite(object->first) && std::isfinite(object->second)) {
            const double margin = kEdgeBlur / 2 + 2;
            const double end = n;
            lo = static_cast<int>(std::clamp(std::floor(object->first - margin), 0.0, end));
            hi = static_cast<int>(std::clamp(std::ceil(object->second + margin), 0.0, end));
        }
        for (int i = lo; i < hi; ++i)
            pixels[i] = Pixel(free.beam[i], free.noise[i], top, object, i + 1);
    }
    if (optics.filter >= 2) {
        pixels = MovingAverage(pixels, std::min(optics.filter, n));
    }
    return pixels;
}

int PointSpacing(int pixel_count) {
    for (const SpacingRow& row : kSpacing) {
        if (row.pixel_count == pixel_count) {
            return row.spacing;
        }
    }
    return std::max(1, pixel_count / 256);
}

Curve VideoSignal(const std::vector<uint16_t>& pixels) {
    Curve video{};
    if (pixels.empty()) {
        return video;
    }
    const int spacing = PointSpacing(static_cast<int>(pixels.size()));
    const int last = static_cast<int>(pixels.size()) - 1;
    for (int i = 0; i < 256; ++i) {
        video[i] = pixels[std::min(last, i * spacing)];
    }
    return video;
}

std::vector<uint16_t> FlatThreshold(int pixel_count, int level) {
    return std::vector<uint16_t>(std::max(1, pixel_count),
                                 static_cast<uint16_t>(std::clamp(level, 0, 0xFFFF)));
}

std::vector<uint16_t> CurveThreshold(int pixel_count, const Curve& curve) {
    const int n = std::max(1, pixel_count);
    const int spacing = PointSpacing(n);
    std::vector<uint16_t> threshold(n);
    for (int i = 0; i < n; ++i) {
        threshold[i] = curve[std::min(255, i / spacing)];
    }
    return threshold;
}

Edges FindEdges(const std::vector<uint16_t>& pixels, const std::vector<uint16_t>& threshold,
                int begin, int end) {
    Edges edges;
    const int n = static_cast<int>(std::min(pixels.size(), threshold.size()));
    begin = std::max(begin, 1);
    end = std::min(end, n);
    if (begin >= end) {
        return edges;
    }
    auto below = [&](int pixel) { return pixels[pixel - 1] <= threshold[pixel - 1]; };
    for (int x = begin + 1; x <= end; ++x) {
        if (below(x) != below(x - 1)) {
            if (edges.count < 2) {
                edges.position[edges.count] = x;
            }
            ++edges.count;
        }
    }
    const int split = edges.count > 0 ? edges.position[0] : end + 1;
    for (int x = begin; x <= end; ++x) {
        if (below(x)) {
            ++(x < split ? edges.shadow_before : edges.shadow_after);
        }
    }
    return edges;
}

std::optional<int> EvaluatedValue(const Edges& edges, int eval_mode) {
    switch (eval_mode) {
        case 0:
            if (edges.count >= 1) {
                return edges.position[0];
            }
            return std::nullopt;
        case 2:
            if (edges.count >= 2) {
                return edges.position[1] - edges.position[0];
            }
            return std::nullopt;
        case 3:
            if (edges.count >= 2) {
                return (edges.position[0] + edges.position[1]) / 2;
            }
            return std::nullopt;
        default:
            if (edges.count >= 2) {
                return edges.position[1];
            }
            return std::nullopt;
    }
}

}  // namespace mirx::sensor
