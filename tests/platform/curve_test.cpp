#include "platform/tween/curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using engine::Vec3;

namespace {

// The curve's table built the plain way, one sample after another through the segment the
// uniform parameter falls in: what the curve's own passes must give bit for bit.
struct PlainCurve {
    struct Segment {
        Vec3 twoB, a, b, c;
        Vec3 at(float t) const {
            const float t2 = t * t, t3 = t2 * t;
            auto axis = [&](float w, float x, float y, float z) {
                return 0.5f * (w + x * t + y * t2 + z * t3);
            };
            return {axis(twoB.x, a.x, b.x, c.x), axis(twoB.y, a.y, b.y, c.y),
                    axis(twoB.z, a.z, b.z, c.z)};
        }
    };
    std::vector<Segment> segments;
    std::vector<double> arc;
    std::vector<Vec3> polyline;
    std::vector<double> polylineAt;
    double firstLeg = 0, lastLeg = 0;

    static double distance(Vec3 a, Vec3 b) {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    Vec3 atUniform(double u) const {
        const size_t n = segments.size();
        const double x = std::clamp(u, 0.0, 1.0) * double(n);
        const size_t i = std::min(size_t(x), n - 1);
        return segments[i].at(float(x - double(i)));
    }
    // Curve::at by a binary search over the table.
    Vec3 at(double p) const {
        p = std::clamp(p, 0.0, 1.0);
        const double total = arc.back();
        if (!(total > 0)) return atUniform(p);
        const double s = p * total;
        const size_t k = size_t(std::upper_bound(arc.begin(), arc.end(), s) - arc.begin());
        if (k == arc.size()) return atUniform(1);
        const double span = arc[k] - arc[k - 1];
        const double f = span > 0 ? (s - arc[k - 1]) / span : 0;
        return atUniform((double(k - 1) + f) / double(arc.size() - 1));
    }

    PlainCurve(Vec3 start, const std::vector<Vec3>& points) {
        const size_t n = points.size();
        const Vec3 beforeLast = n >= 2 ? points[n - 2] : start;
        std::vector<Vec3> ctrl{start - (points[0] - start), start};
        ctrl.insert(ctrl.end(), points.begin(), points.end());
        ctrl.push_back(points[n - 1] + (points[n - 1] - beforeLast));
        for (size_t i = 0; i < n; ++i) {
            const Vec3 c0 = ctrl[i], c1 = ctrl[i + 1], c2 = ctrl[i + 2], c3 = ctrl[i + 3];
            Segment g;
            auto set = [](float& w, float& x, float& y, float& z, float p, float q, float r,
                          float s) {
                w = 2 * q;
                x = r - p;
                y = 2 * p - 5 * q + 4 * r - s;
                z = 3 * q - p - 3 * r + s;
            };
            set(g.twoB.x, g.a.x, g.b.x, g.c.x, c0.x, c1.x, c2.x, c3.x);
            set(g.twoB.y, g.a.y, g.b.y, g.c.y, c0.y, c1.y, c2.y, c3.y);
            set(g.twoB.z, g.a.z, g.b.z, g.c.z, c0.z, c1.z, c2.z, c3.z);
            segments.push_back(g);
        }
        const size_t last = n * tween::Curve::kSamplesPerSegment;
        const double piece = tween::Curve::kPiece;
        arc.assign(last + 1, 0);
        size_t taken = 0;
        auto take = [&](Vec3 p, double s) { polyline.push_back(p), polylineAt.push_back(s); };
        Vec3 prev = start;
        for (size_t k = 1; k <= last; ++k) {
            const Vec3 p = atUniform(double(k) / double(last));
            arc[k] = arc[k - 1] + distance(prev, p);
            if (arc[k] - arc[taken] > piece && taken < k - 1) take(prev, arc[k - 1]), taken = k - 1;
            if (arc[k] - arc[k - 1] > piece) {
                const double m = std::ceil((arc[k] - arc[k - 1]) / piece);
                for (double j = 1; j < m; ++j)
                    take(atUniform((double(k - 1) + j / m) / double(last)),
                         arc[k - 1] + j / m * (arc[k] - arc[k - 1]));
                take(p, arc[k]), taken = k;
            }
            prev = p;
        }
        if (taken < last) take(prev, arc[last]);
        for (double& s : polylineAt)
            s = arc.back() > 0 ? s / arc.back() : 1.0;
        firstLeg = distance(start, points[0]);
        lastLeg = distance(beforeLast, points[n - 1]);
    }
};

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(Vec3 a, Vec3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Paths of every length up to 40 points, with steps from a thousandth of a unit to a board's
// cell, near the origin and far from it (where a float has few bits left for the step), that
// go back on themselves, stand still, climb in z and leap further than a polyline piece
// between two samples.
std::vector<std::pair<Vec3, std::vector<Vec3>>> awkwardPaths() {
    uint32_t seed = 12345;
    auto next = [&] { // a fixed generator: the same paths on every platform
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) - 0.5f;
    };
    std::vector<std::pair<Vec3, std::vector<Vec3>>> paths;
    for (const float origin : {0.0f, 3e3f, 1e5f})
        for (const float scale : {1e-3f, 1.0f, 40.0f})
            for (size_t n = 1; n <= 40; ++n) {
                Vec3 start{origin + next() * scale, next() * scale - origin, 0};
                std::vector<Vec3> points;
                Vec3 p = start;
                for (size_t i = 0; i < n; ++i) {
                    switch (i % 5) {
                    case 0: // straight on
                        p = p + Vec3{scale, 0, 0};
                        break;
                    case 1: // anywhere
                        p = p + Vec3{next() * scale, next() * scale, 0};
                        break;
                    case 2: // standing still
                        break;
                    case 3: // back, and in z
                        p = p + Vec3{-scale, next() * scale, next()};
                        break;
                    default: // a leap
                        p = p + Vec3{next() * 40 * scale, 0, 0};
                        break;
                    }
                    points.push_back(p);
                }
                paths.emplace_back(start, points);
            }
    // Standing still up to every segment end and then climbing, or setting off along one
    // axis: where the end rounds into the next segment (x just above an integer), its sample
    // is that segment's at a tiny t, and moves from a standstill along an axis the segment
    // ending there kept.
    for (const Vec3 away : {Vec3{1, 0, 0.5f}, Vec3{0, 1, 0}, Vec3{1, 0, 0}})
        for (size_t n = 2; n <= 40; ++n)
            for (size_t still = 1; still < n; ++still) {
                std::vector<Vec3> points(still + 1, Vec3{});
                for (size_t i = still + 1; i < n; ++i)
                    points.push_back(away * float(i));
                paths.push_back({Vec3{}, points});
            }
    // Beyond what a float holds: coefficients that overflow, so every sample and length is NaN.
    for (const float far : {1e38f, 3e38f})
        paths.push_back({{-far, 0, 0}, {{far, far, 0}, {-far, far, 1}, {far, -far, -far}}});
    // The board's own kind: cells 40 units apart along a row, round a corner and up a column,
    // z still, so that most segments keep x or y.
    paths.push_back({{-280, 40, 0},
                     {{-240, 40, 0},
                      {-200, 40, 0},
                      {-160, 40, 0},
                      {-160, 80, 0},
                      {-160, 120, 0},
                      {-160, 160, 0},
                      {-160, 200, 0}}});
    // A row kept at a height or a side so far out that the segment's terms overflow: every
    // sample along it is infinite.
    for (const Vec3 far : {Vec3{0, 3e38f, 0}, Vec3{3e38f, 0, 0}, Vec3{0, 0, 3e38f}}) {
        std::vector<Vec3> points;
        for (float i = 1; i <= 5; ++i)
            points.push_back(far + Vec3{far.x == 0 ? i : 0, far.x == 0 ? 0 : i, 0});
        paths.push_back({far, points});
    }
    return paths;
}

// Each path built afresh and in the room the path before it left (tables of another length,
// full of its values): both must be the plain curve's.
TEST(CurveTable, GivesTheSameTableAndPolylineAsSamplingOneByOne) {
    tween::Curve::Room room;
    for (const auto& [start, points] : awkwardPaths()) {
        SCOPED_TRACE(::testing::Message() << points.size() << " points from " << start.x);
        tween::Curve fresh(start, points), reused(start, points, std::move(room));
        const PlainCurve plain(start, points);
        for (tween::Curve* built : {&fresh, &reused}) {
            SCOPED_TRACE(built == &fresh ? "afresh" : "in the room left");
            tween::Curve& curve = *built;
            ASSERT_EQ(curve.table().size(), plain.arc.size());
            for (size_t k = 0; k < plain.arc.size(); ++k)
                ASSERT_TRUE(sameBits(curve.table()[k], plain.arc[k])) << "sample " << k;
            EXPECT_TRUE(
                sameBits(curve.travel(), plain.arc.back() + plain.firstLeg + plain.lastLeg));
            ASSERT_EQ(curve.polyline().size(), plain.polyline.size());
            for (size_t i = 0; i < plain.polyline.size(); ++i) {
                EXPECT_TRUE(sameBits(curve.polyline()[i], plain.polyline[i])) << i;
                EXPECT_TRUE(sameBits(curve.polylineAt()[i], plain.polylineAt[i])) << i;
            }
            // The mapping through the points it gives: at every sample and between two, along
            // the curve (as a walk asks), back, and leaping to and fro.
            const double total = plain.arc.back();
            std::vector<double> params;
            for (size_t k = 0; k + 1 < plain.arc.size(); ++k)
                for (const double s : {plain.arc[k], (plain.arc[k] + plain.arc[k + 1]) / 2})
                    params.push_back(total > 0 ? s / total : double(k) / double(plain.arc.size()));
            std::vector<double> order = params;
            order.insert(order.end(), params.rbegin(), params.rend());
            for (size_t i = 0; i < params.size(); i += 29)
                order.push_back(params[i]), order.push_back(params[params.size() - 1 - i]);
            for (size_t i = 0; i < order.size(); ++i)
                ASSERT_TRUE(sameBits(curve.at(order[i]), plain.at(order[i]))) << "query " << i;
        }
        room = std::move(reused).release();
    }
}

} // namespace
