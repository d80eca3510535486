// The one mapping between the world and the drawable, for drawing and for presses.
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ViewCase {
    const char* name;
    int sceneW, sceneH; // the screen the scene started on
    int pixelW, pixelH; // the drawable now
    float ortho;
    engine::Vec2 camera;
    // Expected: the view's pixel rectangle.
    int vx, vy, vw, vh;
};

const ViewCase kCases[] = {
    {"portrait as started", 540, 960, 540, 960, 500, {0, 0}, 0, 0, 540, 960},
    {"portrait doubled", 540, 960, 1080, 1920, 500, {0, 0}, 0, 0, 1080, 1920},
    {"landscape as started", 960, 540, 960, 540, 300, {40, -25}, 0, 0, 960, 540},
    {"portrait scene in a landscape window", 540, 960, 960, 540, 500, {0, 0}, 328, 0, 304, 540},
    {"landscape scene in a portrait window", 960, 540, 540, 960, 500, {10, 10}, 0, 328, 540, 304},
    {"portrait scene in a square window", 540, 960, 800, 800, 533, {0, 100}, 175, 0, 450, 800},
};

TEST(SdlView, FitsTheStartedViewCentredWithUniformScale) {
    for (const ViewCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const sdl::View v =
            sdl::computeView(c.ortho, c.camera, c.sceneW, c.sceneH, c.pixelW, c.pixelH);
        EXPECT_FLOAT_EQ(v.viewHeight, 2 * c.ortho);
        EXPECT_NEAR(v.viewWidth / v.viewHeight,
                    static_cast<float>(c.sceneW) / static_cast<float>(c.sceneH), 1e-5);
        const sdl::View::PixelRect r = v.viewport();
        EXPECT_NEAR(r.x, c.vx, 1);
        EXPECT_NEAR(r.y, c.vy, 1);
        EXPECT_NEAR(r.w, c.vw, 1);
        EXPECT_NEAR(r.h, c.vh, 1);
        // The camera sits in the middle of the drawable, and the view's top edge (world y up)
        // is the viewport's top row (pixel y down).
        const engine::Vec2 mid = v.worldToPixel(c.camera);
        EXPECT_NEAR(mid.x, c.pixelW / 2.0, 1e-3);
        EXPECT_NEAR(mid.y, c.pixelH / 2.0, 1e-3);
        const engine::Vec2 top = v.worldToPixel({c.camera.x, c.camera.y + c.ortho});
        EXPECT_NEAR(top.y, r.y, 1);
        const engine::Vec2 right = v.worldToPixel({c.camera.x + v.viewWidth / 2, c.camera.y});
        EXPECT_NEAR(right.x, r.x + r.w, 1);
    }
}

TEST(SdlView, WorldToPixelAndBackRoundTrips) {
    const engine::Vec2 points[] = {{0, 0}, {-270, 480}, {270, -480}, {123.5f, -77.25f}, {-1000, 3}};
    for (const ViewCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const sdl::View v =
            sdl::computeView(c.ortho, c.camera, c.sceneW, c.sceneH, c.pixelW, c.pixelH);
        for (engine::Vec2 w : points) {
            const engine::Vec2 back = v.pixelToWorld(v.worldToPixel(w));
            EXPECT_NEAR(back.x, w.x, 1e-2);
            EXPECT_NEAR(back.y, w.y, 1e-2);
        }
        // And from pixels: every corner of the drawable.
        for (engine::Vec2 p : {engine::Vec2{0, 0}, engine::Vec2{float(c.pixelW), float(c.pixelH)},
                               engine::Vec2{float(c.pixelW), 0}}) {
            const engine::Vec2 back = v.worldToPixel(v.pixelToWorld(p));
            EXPECT_NEAR(back.x, p.x, 1e-2);
            EXPECT_NEAR(back.y, p.y, 1e-2);
        }
        // Moving up in the world moves up on the screen.
        EXPECT_LT(v.worldToPixel({0, 10}).y, v.worldToPixel({0, 0}).y);
        EXPECT_GT(v.worldToPixel({10, 0}).x, v.worldToPixel({0, 0}).x);
    }
}

TEST(SdlView, WithoutASceneSizeTheDrawableGivesTheShape) {
    const sdl::View v = sdl::computeView(500, {0, 0}, 0, 0, 960, 540);
    EXPECT_NEAR(v.viewWidth, 1000 * 960.0 / 540.0, 1e-2);
    EXPECT_NEAR(v.scale, 0.54, 1e-5);
    // A degenerate drawable (a window being resized to nothing) still maps finitely.
    const sdl::View z = sdl::computeView(500, {0, 0}, 540, 960, 0, 0);
    EXPECT_GT(z.scale, 0);
    EXPECT_TRUE(std::isfinite(z.pixelToWorld({0, 0}).x));
}

TEST(SdlAdLayout, BannerAndCloseButtonSitWhereAFingerFindsThem) {
    struct Case {
        int w, h;
        bool top;
    };
    for (Case c : {Case{540, 960, false}, Case{1080, 1920, false}, Case{960, 540, true},
                   Case{320, 480, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const sdl::AdLayout l = sdl::adLayout(c.w, c.h, c.top);
        const float s = std::min(static_cast<float>(c.w) / 540.f, static_cast<float>(c.h) / 960.f);
        EXPECT_NEAR(l.banner.w, 320 * s, 1);
        EXPECT_NEAR(l.banner.h, 50 * s, 1);
        EXPECT_NEAR(l.banner.x + l.banner.w / 2.0, c.w / 2.0, 1);
        EXPECT_EQ(l.banner.y, c.top ? 0 : c.h - l.banner.h);
        // The close button: top right, inside the window, never below 44 px.
        EXPECT_GE(l.closeButton.w, 44);
        EXPECT_GE(l.closeButton.h, 44);
        EXPECT_GT(l.closeButton.x, c.w / 2);
        EXPECT_LE(l.closeButton.x + l.closeButton.w, c.w);
        EXPECT_GE(l.closeButton.y, 0);
        EXPECT_LT(l.closeButton.y, c.h / 4);
        // The card is inside the window.
        EXPECT_GE(l.card.x, 0);
        EXPECT_LE(l.card.x + l.card.w, c.w);
        EXPECT_GE(l.card.y, 0);
        EXPECT_LE(l.card.y + l.card.h, c.h);
    }
}

} // namespace
