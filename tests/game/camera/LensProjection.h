#pragma once
// Where a perspective lens draws world points on a 1280 × 720 frame, worked out from the pose the frame is
// drawn from (Lens::DrawnPose) and the lens's field of view, the way the renderer projects.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Lens.h"

namespace th::test {

struct FrameSize {
    float width = 1280, height = 720;
};

struct LensFrame {
    Vec3 eye;
    Vec3 right, up, forward;
    float tanHalf = 1, aspect = 16.0f / 9.0f, nearClip = 0.3f;
    FrameSize size;

    static LensFrame Of(const Lens& lens, FrameSize size = {}) {
        LensFrame f;
        Quat q;
        lens.DrawnPose(f.eye, q);
        f.right = q * Vec3::Right();
        f.up = q * Vec3::Up();
        f.forward = q * Vec3::Forward();
        f.tanHalf = std::tan(lens.fieldOfView * kDeg2Rad / 2);
        f.aspect = size.width / size.height;
        f.nearClip = lens.nearClip;
        f.size = size;
        return f;
    }
    // The lens's own axes: x right, y up, z ahead.
    Vec3 Local(const Vec3& world) const {
        Vec3 d = world - eye;
        return {Vec3::Dot(d, right), Vec3::Dot(d, up), Vec3::Dot(d, forward)};
    }
    // Pixel of a point in the lens's axes ahead of it (x right, y down from the top-left corner).
    Vec2 PixelOfLocal(const Vec3& l) const {
        return {size.width / 2 * (1 + l.x / (l.z * tanHalf * aspect)),
                size.height / 2 * (1 - l.y / (l.z * tanHalf))};
    }
    // Pixel of a world point, or none when it lies behind the near plane.
    std::optional<Vec2> Pixel(const Vec3& world) const {
        Vec3 l = Local(world);
        if (l.z < nearClip) return std::nullopt;
        return PixelOfLocal(l);
    }
    bool InFrame(const Vec2& p) const {
        return p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height;
    }
    // Height in pixels from the top of the frame at which the horizon lies straight ahead.
    float HorizonRow() const {
        Vec3 flat{forward.x, 0, forward.z};
        return PixelOfLocal(Local(eye + flat.Normalized() * 1000.0f)).y;
    }
};

// A rectangle on the frame, clipped to it.
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The frame rectangle an oriented box covers: its corners ahead of the near plane and the points where its
// edges cross that plane, clipped to the frame.
inline PixelRect CoveredRect(const LensFrame& f, const Vec3 corners[8]) {
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Vec3 local[8];
    for (int i = 0; i < 8; ++i) local[i] = f.Local(corners[i]);
    std::vector<Vec2> pts;
    for (int i = 0; i < 8; ++i)
        if (local[i].z >= f.nearClip) pts.push_back(f.PixelOfLocal(local[i]));
    for (const auto& e : kEdges) {
        const Vec3 &a = local[e[0]], &b = local[e[1]];
        if ((a.z < f.nearClip) != (b.z < f.nearClip)) {
            float t = (f.nearClip - a.z) / (b.z - a.z);
            pts.push_back(f.PixelOfLocal(a + (b - a) * t));
        }
    }
    PixelRect r;
    if (pts.empty()) return r;
    r.x0 = r.y0 = 1e9f;
    r.x1 = r.y1 = -1e9f;
    for (const Vec2& p : pts) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    r.x0 = std::clamp(r.x0, 0.0f, f.size.width);
    r.x1 = std::clamp(r.x1, 0.0f, f.size.width);
    r.y0 = std::clamp(r.y0, 0.0f, f.size.height);
    r.y1 = std::clamp(r.y1, 0.0f, f.size.height);
    return r;
}

// Share of the frame covered by the union of the rectangles, counted on a grid of 4 × 4 pixel cells.
inline float CoveredShare(const std::vector<PixelRect>& rects, FrameSize size = {}) {
    const int cols = int(size.width / 4), rows = int(size.height / 4);
    std::vector<char> cells(size_t(cols * rows), 0);
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        int c0 = int(r.x0 / 4), c1 = std::min(cols - 1, int(r.x1 / 4));
        int r0 = int(r.y0 / 4), r1 = std::min(rows - 1, int(r.y1 / 4));
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) cells[size_t(y * cols + x)] = 1;
    }
    return float(std::count(cells.begin(), cells.end(), 1)) / float(cells.size());
}

}  // namespace th::test
