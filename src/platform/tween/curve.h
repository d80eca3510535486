#pragma once
#include "../engine/math.h"

#include <cstddef>
#include <vector>

namespace tween {

// One Catmull-Rom curve through a walk's start and every point of its path. The curve
// parameter is mapped by arc length (a sampled table), so the object keeps an even pace from
// cell to cell whatever the spacing of the points; with no length at all it falls back to
// the uniform mapping, segment i over [i/n, (i+1)/n].
class Curve {
public:
    static constexpr int kSamplesPerSegment = 32; // for the length and the arc-length table

    // The room of a curve's tables: what a finished walk leaves for the next one to fill, so
    // that a walk does not allocate them again. Capacity only: a curve never reads its values.
    struct Room;

    Curve(engine::Vec3 start, const std::vector<engine::Vec3>& points);
    Curve(engine::Vec3 start, const std::vector<engine::Vec3>& points, Room&& room);
    // Hands its tables over as room for another curve; the curve is then empty.
    Room release() &&;

    double length() const { return arc_.back(); }
    // What the duration is measured over: the curve plus its first and last legs again.
    double travel() const { return length() + firstLeg_ + lastLeg_; }

    // The length from the start at each of the uniform samples the mapping goes by.
    const std::vector<double>& table() const { return arc_; }

    // The point at curve parameter p in [0,1] (a fraction of the length).
    engine::Vec3 at(double p);

    // The polyline a walk's contacts are swept along, in pieces of at most kPiece world units
    // (every fourth sample of the table on the board), and the curve parameter of each point,
    // growing to 1 at the end.
    static constexpr double kPiece = 5.0;
    const std::vector<engine::Vec3>& polyline() const { return polyline_; }
    const std::vector<double>& polylineAt() const { return polylineAt_; }

private:
    // One segment, p1 to p2, as the cubic's coefficients: the same float operations as
    // evaluating it from the four points every time, done once.
    struct Segment {
        engine::Vec3 twoB, a, b, c; // 2 p1, p2 - p0, 2 p0 - 5 p1 + 4 p2 - p3, 3 p1 - p0 - 3 p2 + p3
        Segment(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3);
        engine::Vec3 at(float t) const;
    };
    engine::Vec3 atUniform(double u) const;
    void build(engine::Vec3 start, const std::vector<engine::Vec3>& points);

    std::vector<Segment> segments_;
    std::vector<double> arc_; // length from the start at uniform samples
    std::vector<engine::Vec3> polyline_;
    std::vector<double> polylineAt_;
    double firstLeg_ = 0, lastLeg_ = 0;
};

struct Curve::Room {
    std::vector<Segment> segments;
    std::vector<double> arc;
    std::vector<engine::Vec3> polyline;
    std::vector<double> polylineAt;
};

} // namespace tween
