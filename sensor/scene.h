// What the CCD line sees: a laser beam profile with the shadow of one object, and the firmware's
// evaluation of it into edges and a measured value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sensor/sensor.h"

namespace mirx::sensor {

// The object's shadow, in pixel positions (pixel numbers count from 1).
struct Shadow {
    double first = 0.0;
    double second = 0.0;
};

// Where the object is. It drifts slowly (a few tens of pixels per second at most) inside the first
// 1024 pixels, where the default evaluation range looks.
class Scene {
  public:
    Shadow At(double time) const;
    void Pin(Shadow shadow) { pinned_ = shadow; }
    void Release() { pinned_.reset(); }
    void SetMoving(bool moving) { moving_ = moving; }

  private:
    std::optional<Shadow> pinned_;
    bool moving_ = true;
};

struct Optics {
    int pixel_count = 4096;
    int full_scale = 1024;
    int power = 500;  // laser power word, 0 to 1000
    int filter = 0;   // moving-average order; below 2 means none
};

// Intensity per pixel (pixel_count values below full_scale); no shadow when object is empty.
std::vector<uint16_t> PixelProfile(const Optics& optics, const std::optional<Shadow>& object);

// Pixels between two points of the 256-point video signal.
int PointSpacing(int pixel_count);

// The 256-point video signal: point i is pixel i x spacing.
Curve VideoSignal(const std::vector<uint16_t>& pixels);

// Threshold per pixel: a flat line, or a 256-point curve spread over the pixels.
std::vector<uint16_t> FlatThreshold(int pixel_count, int level);
std::vector<uint16_t> CurveThreshold(int pixel_count, const Curve& curve);

struct Edges {
    int count = 0;             // threshold crossings inside the evaluation range
    int position[2] = {0, 0};  // pixel numbers of the first two, 0 when missing
    int shadow_before = 0;     // pixels below the threshold before the first crossing
    int shadow_after = 0;      // and from it to the end of the range
};

// Crossings of the threshold between pixel numbers begin and end (clamped to the line).
Edges FindEdges(const std::vector<uint16_t>& pixels, const std::vector<uint16_t>& threshold,
                int begin, int end);

// Value by Eval-Mode: 0 first edge, 1 second edge, 2 distance of the edges, 3 their mean; other
// modes as 1. Empty when the edges it needs are missing.
std::optional<int> EvaluatedValue(const Edges& edges, int eval_mode);

}  // namespace mirx::sensor
