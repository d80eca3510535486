#include "curve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tween {

using engine::Vec3;

namespace {

double distance(Vec3 a, Vec3 b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

namespace {

// The three axes in the lanes of one vector (the fourth unused), so that a segment's terms
// take each operation once for all of them: the same float operations lane by lane.
using Lanes = float __attribute__((vector_size(16)));
Lanes lanes(Vec3 v) {
    return Lanes{v.x, v.y, v.z, 0};
}
Vec3 vec(Lanes l) {
    return {l[0], l[1], l[2]};
}

} // namespace

inline Curve::Segment::Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    const Lanes p = lanes(p0), q = lanes(p1), r = lanes(p2), s = lanes(p3);
    twoB = vec(2.0f * q);
    a = vec(r - p);
    b = vec(2.0f * p - 5.0f * q + 4.0f * r - s);
    c = vec(3.0f * q - p - 3.0f * r + s);
}

namespace {

constexpr int kSamples = Curve::kSamplesPerSegment;

// The parameter of a segment's samples, t = j / 32 for j = 1 .. 32, with its square and cube:
// all exact in float, so the same as the products Segment::at takes.
struct Powers {
    float t[kSamples], t2[kSamples], t3[kSamples];
};
constexpr Powers kPowers = [] {
    Powers p{};
    for (int j = 0; j < kSamples; ++j) {
        p.t[j] = float(j + 1) / kSamples;
        p.t2[j] = p.t[j] * p.t[j];
        p.t3[j] = p.t2[j] * p.t[j];
    }
    return p;
}();

// One coordinate of Segment::at at every sample, as one loop over the table (which the
// compiler runs four samples at a time).
void sampleAxis(float w, float x, float y, float z, float* out) {
    for (int j = 0; j < kSamples; ++j)
        out[j] = 0.5f * (w + x * kPowers.t[j] + y * kPowers.t2[j] + z * kPowers.t3[j]);
}
// Two coordinates in the one loop.
void sampleAxes(Vec3 w, Vec3 x, Vec3 y, Vec3 z, float* outX, float* outY) {
    for (int j = 0; j < kSamples; ++j) {
        const float t = kPowers.t[j], t2 = kPowers.t2[j], t3 = kPowers.t3[j];
        outX[j] = 0.5f * (w.x + x.x * t + y.x * t2 + z.x * t3);
        outY[j] = 0.5f * (w.y + x.y * t + y.y * t2 + z.y * t3);
    }
}

// One value at every sample of a segment.
void fill(float* out, float v) {
#pragma GCC unroll 32
    for (int j = 0; j < kSamples; ++j)
        out[j] = v;
}

} // namespace

Vec3 Curve::Segment::at(float t) const {
    const float t2 = t * t, t3 = t2 * t;
    auto axis = [&](float w, float x, float y, float z) {
        return 0.5f * (w + x * t + y * t2 + z * t3);
    };
    return {axis(twoB.x, a.x, b.x, c.x), axis(twoB.y, a.y, b.y, c.y), axis(twoB.z, a.z, b.z, c.z)};
}

Curve::Curve(Vec3 start, const std::vector<Vec3>& points) {
    build(start, points);
}

Curve::Curve(Vec3 start, const std::vector<Vec3>& points, Room&& room)
    : segments_(std::move(room.segments)), arc_(std::move(room.arc)),
      polyline_(std::move(room.polyline)), polylineAt_(std::move(room.polylineAt)) {
    segments_.clear(), polyline_.clear(), polylineAt_.clear(); // every entry of arc_ is written
    build(start, points);
}

Curve::Room Curve::release() && {
    return {std::move(segments_), std::move(arc_), std::move(polyline_), std::move(polylineAt_)};
}

void Curve::build(Vec3 start, const std::vector<Vec3>& points) {
    const size_t n = points.size();
    const Vec3 beforeLast = n >= 2 ? points[n - 2] : start;
    // Control points: a phantom, the start, the points, a phantom; each segment takes four in
    // a row.
    const Vec3 end = points[n - 1] + (points[n - 1] - beforeLast);
    segments_.reserve(n);
    Vec3 p0 = start - (points[0] - start), p1 = start, p2 = points[0];
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p3 = i + 1 < n ? points[i + 1] : end;
        segments_.emplace_back(p0, p1, p2, p3);
        p0 = p1, p1 = p2, p2 = p3;
    }

    // The table samples the curve at atUniform(k / last), k = 1 .. last, and sums the
    // distances from one sample to the next. Sample k = 32 i + j is taken on segment i at
    // t = j / 32: x = k / last * n misses i + j / 32 by a rounding far below a float's step
    // there, so only a segment's end (j = 32) may round into the next segment, and is worked
    // out as atUniform does; on a path of millions of points the rounding reaches a float's
    // step, and every sample is.
    const size_t last = n * kSamples;
    const int firstWorkedOut = n < (size_t(1) << 20) ? kSamples : 1;
    arc_.resize(last + 1);
    arc_[0] = 0;
    // The polyline takes the samples that keep its pieces within kPiece along the curve
    // (and so in a straight line), and cuts a longer stretch between two samples evenly. On
    // the board a piece spans four samples or a little less (a fifth would pass kPiece).
    double* arc = arc_.data();
    size_t taken = 0;    // the last sample taken
    ptrdiff_t ahead = 5; // samples from the last one taken to the first past kPiece from it
    polyline_.reserve(last / 3 + 2);
    polylineAt_.reserve(last / 3 + 2);
    auto take = [&](Vec3 p, double s) { polyline_.push_back(p), polylineAt_.push_back(s); };
    // One segment at a time, each step a pass over the segment: its samples, the distance
    // from each to the next, their sums, then the polyline. Entry 0 is the sample before the
    // segment.
    float px[kSamples + 1], py[kSamples + 1], pz[kSamples + 1];
    double step[kSamples];
    px[kSamples] = start.x, py[kSamples] = start.y, pz[kSamples] = start.z;
    for (size_t i = 0; i < n; ++i) {
        px[0] = px[kSamples], py[0] = py[kSamples], pz[0] = pz[kSamples];
        const Segment& seg = segments_[i];
        // An axis the segment does not move along (its terms in t all zeros, as z on the board,
        // and x or y along a straight row of cells) has the same value at every t > 0, as those
        // zeros are of fixed signs.
        // (Zeros of either sign: the three terms' bits other than their signs all clear.)
        auto keeps = [](float x, float y, float z) {
            uint32_t u[3];
            std::memcpy(u, &x, 4), std::memcpy(u + 1, &y, 4), std::memcpy(u + 2, &z, 4);
            return ((u[0] | u[1] | u[2]) << 1) == 0;
        };
        auto held = [](float w, float x, float y, float z) {
            return 0.5f * (w + x * 1.0f + y * 1.0f + z * 1.0f);
        };
        bool keepsX = keeps(seg.a.x, seg.b.x, seg.c.x), keepsY = keeps(seg.a.y, seg.b.y, seg.c.y),
             keepsZ = keeps(seg.a.z, seg.b.z, seg.c.z);
        if (keepsX) fill(px + 1, held(seg.twoB.x, seg.a.x, seg.b.x, seg.c.x));
        if (keepsY) fill(py + 1, held(seg.twoB.y, seg.a.y, seg.b.y, seg.c.y));
        if (!keepsX && !keepsY)
            sampleAxes(seg.twoB, seg.a, seg.b, seg.c, px + 1, py + 1);
        else if (!keepsX)
            sampleAxis(seg.twoB.x, seg.a.x, seg.b.x, seg.c.x, px + 1);
        else if (!keepsY)
            sampleAxis(seg.twoB.y, seg.a.y, seg.b.y, seg.c.y, py + 1);
        if (keepsZ)
            fill(pz + 1, held(seg.twoB.z, seg.a.z, seg.b.z, seg.c.z));
        else
            sampleAxis(seg.twoB.z, seg.a.z, seg.b.z, seg.c.z, pz + 1);
        for (int j = firstWorkedOut; j <= kSamples; ++j) {
            const double x = double(i * kSamples + size_t(j)) / double(last) * double(n);
            const size_t s = std::min(size_t(x), n - 1);
            const float t = float(x - double(s));
            if (s == i && t == kPowers.t[j - 1]) continue;
            const Vec3 p = segments_[s].at(t);
            keepsX = keepsX && p.x == px[j], keepsY = keepsY && p.y == py[j];
            keepsZ = keepsZ && p.z == pz[j];
            px[j] = p.x, py[j] = p.y, pz[j] = p.z;
        }
        // distance() from each sample to the next. Along an axis where every sample has one
        // finite value (and the one before too), the difference is +0, and its square adds
        // nothing.
        auto same = [](bool kept, const float* v) {
            return kept && v[0] == v[1] && std::isfinite(v[1]);
        };
        const bool sameX = same(keepsX, px), sameY = same(keepsY, py), sameZ = same(keepsZ, pz);
        if (sameZ && sameY) {
            for (int j = 0; j < kSamples; ++j) {
                const double dx = double(px[j]) - px[j + 1];
                step[j] = std::sqrt(dx * dx);
            }
        } else if (sameZ && sameX) {
            for (int j = 0; j < kSamples; ++j) {
                const double dy = double(py[j]) - py[j + 1];
                step[j] = std::sqrt(dy * dy);
            }
        } else if (sameZ) {
            for (int j = 0; j < kSamples; ++j) {
                const double dx = double(px[j]) - px[j + 1], dy = double(py[j]) - py[j + 1];
                step[j] = std::sqrt(dx * dx + dy * dy);
            }
        } else {
            for (int j = 0; j < kSamples; ++j) {
                const double dx = double(px[j]) - px[j + 1], dy = double(py[j]) - py[j + 1],
                             dz = double(pz[j]) - pz[j + 1];
                step[j] = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
        }
        // The sums, in order, then the polyline's points among them.
        double* const a = arc + i * kSamples;
        double sum = a[0];
#pragma GCC unroll 32
        for (int j = 0; j < kSamples; ++j)
            a[j + 1] = sum = sum + step[j];
        // Each piece ends before the first sample past kPiece from where it starts. Without a
        // NaN in the segment (one would carry on to its end) the sums never fall, so every
        // sample after that one is past too: it is looked for where the last piece's length
        // puts it, and stepped to from there.
        const bool ordered = a[kSamples] == a[kSamples];
        ptrdiff_t t = ptrdiff_t(taken) - ptrdiff_t(i * kSamples); // the last taken, from a
        double from = a[t];
        for (ptrdiff_t j = 1; j <= kSamples; ++j) {
            if (ordered) {
                ptrdiff_t g = std::min(std::max(t + ahead, j), ptrdiff_t(kSamples));
                if (!(a[g] - from > kPiece)) {
                    if (g == kSamples) break;
                    do
                        ++g;
                    while (g < kSamples && !(a[g] - from > kPiece));
                    if (!(a[g] - from > kPiece)) break;
                } else {
                    // Never below j: no sample between the last taken and j is past.
                    while (a[g - 1] - from > kPiece)
                        --g;
                }
                j = g;
            } else {
                while (j <= kSamples && !(a[j] - from > kPiece))
                    ++j;
                if (j > kSamples) break;
            }
            ahead = j - t;
            if (t < j - 1) {
                take({px[j - 1], py[j - 1], pz[j - 1]}, a[j - 1]);
                t = j - 1, from = a[t];
            }
            // A step longer than kPiece from the sample before.
            if (a[j] - from > kPiece) [[unlikely]] {
                const size_t k = i * kSamples + size_t(j);
                const double m = std::ceil((a[j] - a[j - 1]) / kPiece);
                for (double q = 1; q < m; ++q)
                    take(atUniform((double(k - 1) + q / m) / double(last)),
                         a[j - 1] + q / m * (a[j] - a[j - 1]));
                take({px[j], py[j], pz[j]}, a[j]);
                t = j, from = a[t];
            }
        }
        taken = size_t(ptrdiff_t(i * kSamples) + t);
    }
    if (taken < last) take({px[kSamples], py[kSamples], pz[kSamples]}, arc[last]);
    // From lengths to the curve parameter.
    const double total = length();
    if (total > 0)
        for (double& s : polylineAt_)
            s /= total;
    else
        std::fill(polylineAt_.begin(), polylineAt_.end(), 1.0);
    firstLeg_ = distance(start, points[0]);
    lastLeg_ = distance(beforeLast, points[n - 1]);
}

Vec3 Curve::at(double p) {
    p = std::clamp(p, 0.0, 1.0);
    const double total = length();
    if (!(total > 0)) return atUniform(p);
    const double s = p * total;
    // The first sample beyond s, as a binary search over the table would give it: guessed
    // where an even pace would put it, then stepped to. The table starts at 0 (never beyond s),
    // never falls and holds no NaN (one would reach its last entry, and the length would not
    // be above zero).
    const double* arc = arc_.data();
    const ptrdiff_t last = ptrdiff_t(arc_.size()) - 1;
    // A few steps either way, or a binary search where the pace is far from even.
    constexpr ptrdiff_t kFew = 8;
    ptrdiff_t k = p > 0 ? std::min(ptrdiff_t(p * double(last)) + 1, last) : 1;
    if (arc[k - 1] > s) {
        if (k > kFew && arc[k - kFew] > s)
            k = std::upper_bound(arc, arc + k - kFew, s) - arc;
        else
            while (arc[k - 1] > s)
                --k;
    } else if (k <= last && !(arc[k] > s)) {
        if (k + kFew <= last && !(arc[k + kFew] > s))
            k = std::upper_bound(arc + k + kFew + 1, arc + last + 1, s) - arc;
        else
            while (k <= last && !(arc[k] > s))
                ++k;
    }
    if (k > last) return atUniform(1);
    const double span = arc[k] - arc[k - 1]; // arc[k-1] <= s < arc[k]
    const double f = span > 0 ? (s - arc[k - 1]) / span : 0;
    return atUniform((double(k - 1) + f) / double(last));
}

Vec3 Curve::atUniform(double u) const {
    const ptrdiff_t n = ptrdiff_t(segments_.size());
    const double x = std::clamp(u, 0.0, 1.0) * double(n);
    const ptrdiff_t i = std::min(ptrdiff_t(x), n - 1);
    return segments_[size_t(i)].at(float(x - double(i)));
}

} // namespace tween
