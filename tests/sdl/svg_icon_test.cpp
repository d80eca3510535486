// The window icon drawn from SVG by the game's own code.
#include "platform/engine/file_read.h"
#include "platform/sdl/svg_icon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sdl {
namespace {

// The position is in pixels of the drawn icon, not in units of the SVG; the colour has alpha in
// its top byte, then red, green and blue.
struct Probe {
    int x, y;
    uint32_t argb; // within a few steps of each channel
};

::testing::AssertionResult near(uint32_t got, uint32_t want) {
    // Compares the four channels one by one, alpha included, because a difference of the whole
    // numbers would weigh red far more than blue. 0xffe13935 passes for 0xffe53935, being 4 steps
    // off in red.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xff),
                  b = static_cast<int>((want >> shift) & 0xff);
        if (std::abs(a - b) > 8)
            return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

TEST(SvgIcon, DrawsTheShapesTheArtworkUses) {
    struct Case {
        const char* what;
        std::string svg;
        std::vector<Probe> probes;
    };
    // The declaration and the comment in front are part of every case, so each also checks that
    // they are skipped and that the rect inside the comment is not drawn.
    const auto doc = [](const std::string& root, const std::string& body) {
        return "<?xml version=\"1.0\"?><!-- a comment <rect/> -->"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" " +
               root + ">" + body + "</svg>";
    };
    // All cases are drawn 40 pixels wide and high. A view box of 10 gives 4 pixels per unit, so
    // the first rect ends at x = 20, between its two probes. In the circle case a unit is a pixel:
    // the stroke covers radii 12 to 16, so y = 6, 14 from the centre, is black and y = 1, 19 away,
    // is clear. The 20 by 10 drawing is scaled by 2 and fills only rows 10 to 29.
    const std::vector<Case> cases = {
        {"a rect, the rest clear",
         doc("viewBox=\"0 0 10 10\"",
             "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#ff0000\"/>"),
         {{10, 30, 0xffff0000}, {30, 30, 0}}},
        {"rounded corners leave the corner clear",
         doc("viewBox=\"0 0 10 10\"", "<rect width=\"10\" height=\"10\" rx=\"5\" fill=\"#00f\"/>"),
         {{0, 0, 0}, {20, 20, 0xff0000ff}, {20, 0, 0xff0000ff}}},
        {"a circle's stroke is centred on its edge, over its fill",
         doc("viewBox=\"0 0 40 40\"",
             "<circle cx=\"20\" cy=\"20\" r=\"14\" fill=\"#ffffff\" stroke=\"#000000\" "
             "stroke-width=\"4\"/>"),
         {{20, 20, 0xffffffff}, {20, 6, 0xff000000}, {20, 1, 0}}},
        {"a group passes its fill on; shapes drawn in order, later ones on top",
         doc("viewBox=\"0 0 10 10\"", "<g fill=\"#00ff00\"><polygon points=\"0,0 10,0 0,10\"/></g>"
                                      "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\"/>"),
         {{12, 12, 0xff00ff00}, {30, 30, 0}, {3, 3, 0xff000000}}},
        {"a width and height without a view box; a wide drawing is centred",
         doc("width=\"20\" height=\"10\"", "<rect width=\"20\" height=\"10\" fill=\"white\"/>"),
         {{20, 5, 0}, {20, 20, 0xffffffff}, {20, 35, 0}}},
        {"what it does not know is left out",
         doc("viewBox=\"0 0 10 10\"", "<path d=\"M0 0 L10 10\"/><ellipse rx=\"3\"/>"),
         {{20, 20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const std::vector<uint32_t> px = drawSvgIcon(c.svg, 40, &why);
        // A refused drawing gives an empty result, so the size must be asserted before any pixel
        // is read.
        ASSERT_EQ(px.size(), 40u * 40u) << why;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(px[static_cast<size_t>(p.y) * 40 + p.x], p.argb))
                << "at " << p.x << "," << p.y;
    }
}

// The first document has a rect with a width and height, but only those of the svg element itself
// count. A zero or negative size is treated like a missing one.
TEST(SvgIcon, ADocumentWithoutASizeIsNoIcon) {
    for (const char* svg : {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" "
                            "height=\"4\"/></svg>",
                            "<svg width=\"0\" height=\"5\"/>", "<svg viewBox=\"0 0 -1 4\">",
                            "not an image at all", ""}) {
        SCOPED_TRACE(svg);
        std::string why;
        EXPECT_TRUE(drawSvgIcon(svg, 64, &why).empty());
        EXPECT_EQ(why, "no <svg> with a width and height or a viewBox");
    }
}

// What the drawing refuses, rather than converting an out-of-range position or spending
// seconds before the first frame: each case gives no icon and its reason.
TEST(SvgIcon, ADrawingOutOfRangeOrTooLargeIsNoIcon) {
    std::string polygon = "<svg viewBox=\"0 0 100 100\"><polygon points=\"";
    // 1100 points make a single shape with more than 1024 edges.
    for (int i = 0; i < 1100; ++i)
        polygon += std::to_string(i % 100) + "," + std::to_string(i % 7) + " ";
    polygon += "\"/></svg>";
    std::string rects = "<svg viewBox=\"0 0 100 100\">";
    // Each rect has only four edges, but 300 of them make 1200: the limit holds for the drawing as
    // a whole, not for each shape.
    for (int i = 0; i < 300; ++i)
        rects += "<rect width=\"100\" height=\"100\"/>";
    rects += "</svg>";
    const struct {
        std::string svg;
        const char* why;
    } cases[] = {
        {"<svg viewBox=\"3e38 0 1 1\"><rect width=\"1\" height=\"1\"/></svg>",
         "a view box too small or too far out to draw"},
        {"<svg viewBox=\"0 0 inf inf\"/>", "no <svg> with a width and height or a viewBox"},
        {"<svg width=\"nan\" height=\"4\"/>", "no <svg> with a width and height or a viewBox"},
        {polygon, "more than 1024 edges to draw"},
        {rects, "more than 1024 edges to draw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg.substr(0, 60));
        std::string why;
        EXPECT_TRUE(drawSvgIcon(c.svg, 64, &why).empty());
        EXPECT_EQ(why, c.why);
    }
    // A tiny view box, and far-out shapes in a sound one, are clipped to the icon, not
    // converted out of range: the red square fills it.
    for (const char* svg : {"<svg viewBox=\"0 0 1e-30 1e-30\"><rect width=\"1\" height=\"1\" "
                            "fill=\"#ff0000\"/></svg>",
                            "<svg viewBox=\"0 0 10 10\"><rect x=\"-3e38\" y=\"-3e38\" "
                            "width=\"3.4e38\" height=\"3.4e38\" fill=\"#ff0000\"/></svg>"}) {
        SCOPED_TRACE(svg);
        std::string why;
        // The second rect starts at -3e38 and is 3.4e38 wide, so it ends near 0.4e38, far past the
        // view box. Each rect covers the whole icon, and the middle pixel must be red.
        const auto px = drawSvgIcon(svg, 16, &why);
        ASSERT_EQ(px.size(), 16u * 16u) << why;
        EXPECT_TRUE(near(px[8 * 16 + 8], 0xffff0000));
    }
}

TEST(SvgIcon, TheGamesIconAtWindowSize) {
    std::string why;
    // Reads the artwork from the source tree, up to 64 KiB, so a change to the icon file can make
    // the probes below fail.
    const auto svg =
        engine::readFile(std::string(LUDO_SOURCE_ASSETS) + "/icon.svg", 64 * 1024, &why);
    ASSERT_TRUE(svg) << why;
    const std::vector<uint32_t> px = drawSvgIcon(*svg, 64, &why);
    ASSERT_EQ(px.size(), 64u * 64u) << why;
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 64 + x]; };
    // The shift keeps only alpha; the colour of a fully clear pixel doesn't matter.
    EXPECT_EQ(at(0, 0) >> 24, 0u) << "the rounded corner is clear";
    EXPECT_TRUE(near(at(2, 32), 0xff2e4a3e)) << "the dark frame";
    EXPECT_TRUE(near(at(8, 8), 0xffe53935)) << "the red base, top left";
    EXPECT_TRUE(near(at(55, 8), 0xff1e88e5)) << "the blue base, top right";
    EXPECT_TRUE(near(at(8, 55), 0xfffdd835)) << "the yellow base, bottom left";
    // Only four pixels above the next probe, so the two together pin down both the place and the
    // size of the pip.
    EXPECT_TRUE(near(at(54, 50), 0xffffffff)) << "the die on the green corner";
    EXPECT_TRUE(near(at(54, 54), 0xff263238)) << "its middle pip";
}

} // namespace
} // namespace sdl
