#include "curve.h"

#include <algorithm>
#include <cmath>

namespace tween {

using engine::Vec3;

namespace {

double distance(Vec3 a, Vec3 b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

Curve::Segment::Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    auto set = [](float& w, float& x, float& y, float& z, float p, float q, float r, float s) {
        w = 2 * q;
        x = r - p;
        y = 2 * p - 5 * q + 4 * r - s;
        z = 3 * q - p - 3 * r + s;
    };
    set(twoB.x, a.x, b.x, c.x, p0.x, p1.x, p2.x, p3.x);
    set(twoB.y, a.y, b.y, c.y, p0.y, p1.y, p2.y, p3.y);
    set(twoB.z, a.z, b.z, c.z, p0.z, p1.z, p2.z, p3.z);
}

Vec3 Curve::Segment::at(float t) const {
    const float t2 = t * t, t3 = t2 * t;
    auto axis = [&](float w, float x, float y, float z) {
        return 0.5f * (w + x * t + y * t2 + z * t3);
    };
    return {axis(twoB.x, a.x, b.x, c.x), axis(twoB.y, a.y, b.y, c.y), axis(twoB.z, a.z, b.z, c.z)};
}

Curve::Curve(Vec3 start, const std::vector<Vec3>& points) {
    const size_t n = points.size();
    const Vec3 beforeLast = n >= 2 ? points[n - 2] : start;
    // Control points: a phantom, the start, the points, a phantom.
    auto ctrl = [&](size_t i) {
        if (i == 0) return start - (points[0] - start);
        if (i == 1) return start;
        if (i < n + 2) return points[i - 2];
        return points[n - 1] + (points[n - 1] - beforeLast);
    };
    segments_.reserve(n);
    for (size_t i = 0; i < n; ++i)
        segments_.emplace_back(ctrl(i), ctrl(i + 1), ctrl(i + 2), ctrl(i + 3));

    const size_t last = n * kSamplesPerSegment;
    arc_.resize(last + 1);
    arc_[0] = 0;
    // The polyline takes the samples that keep its pieces within kPiece along the curve
    // (and so in a straight line), and cuts a longer stretch between two samples evenly.
    size_t taken = 0; // the last sample taken
    polyline_.reserve(last / 4 + 2);
    polylineAt_.reserve(last / 4 + 2);
    auto take = [&](Vec3 p, double s) { polyline_.push_back(p), polylineAt_.push_back(s); };
    Vec3 prev = start;
    for (size_t k = 1; k <= last; ++k) {
        // atUniform(k / last), written out: the table is most of a walk's request.
        const double x = double(k) / double(last) * double(n);
        const size_t i = std::min(size_t(x), n - 1);
        const Vec3 p = segments_[i].at(float(x - double(i)));
        arc_[k] = arc_[k - 1] + distance(prev, p);
        if (arc_[k] - arc_[taken] > kPiece && taken < k - 1) take(prev, arc_[k - 1]), taken = k - 1;
        if (arc_[k] - arc_[k - 1] > kPiece) {
            const double m = std::ceil((arc_[k] - arc_[k - 1]) / kPiece);
            for (double j = 1; j < m; ++j)
                take(atUniform((double(k - 1) + j / m) / double(last)),
                     arc_[k - 1] + j / m * (arc_[k] - arc_[k - 1]));
            take(p, arc_[k]), taken = k;
        }
        prev = p;
    }
    if (taken < last) take(prev, arc_[last]);
    // From lengths to the curve parameter.
    for (double& s : polylineAt_)
        s = length() > 0 ? s / length() : 1.0;
    firstLeg_ = distance(start, points[0]);
    lastLeg_ = distance(beforeLast, points[n - 1]);
}

Vec3 Curve::at(double p) {
    p = std::clamp(p, 0.0, 1.0);
    const double total = length();
    if (!(total > 0)) return atUniform(p);
    const double s = p * total;
    // The first sample beyond s. A walk asks for a growing parameter, so the search starts
    // where the last one ended, and gives what a binary search over the table would.
    size_t k = std::min(hint_, arc_.size());
    while (k > 0 && arc_[k - 1] > s)
        --k;
    while (k < arc_.size() && !(arc_[k] > s))
        ++k;
    hint_ = k;
    if (k == arc_.size()) return atUniform(1);
    const double span = arc_[k] - arc_[k - 1]; // arc_[k-1] <= s < arc_[k]
    const double f = span > 0 ? (s - arc_[k - 1]) / span : 0;
    return atUniform((double(k - 1) + f) / double(arc_.size() - 1));
}

Vec3 Curve::atUniform(double u) const {
    const size_t n = segments_.size();
    const double x = std::clamp(u, 0.0, 1.0) * double(n);
    const size_t i = std::min(size_t(x), n - 1);
    return segments_[i].at(float(x - double(i)));
}

} // namespace tween
