// The real board in a real (offscreen) window.
#include "window_fixture.h"

#include "app/autoplay.h"
#include "app/game_scripts.h"

#include "look/board_look.h"
#include "match/game_script.h"
#include "menus/main_menu.h"
#include "platform/engine/random.h"
#include "platform/engine/sprite.h"
#include "platform/sdl/raster.h"
#include "platform/ui/button.h"
#include "tracking/piece_tracker.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

namespace sdl::test {
namespace {

// Loads the real Ludo scene into a runtime, opens an invisible window on it, and checks captured
// pixels and triggered operations against the scene's own objects, so positions and colours are
// mostly read from the sprites and not written into the tests. Input follows one path: a click,
// touch or key is pushed into the window, pollEvents hands it to the runtime, and a frame lets the
// result show, while a subscription to afterOperation records what ran. Drawing hints such as a
// piece's offset and scale are read after a capture, so that they match the image. Dice results
// are forced by replacing the match's random generator before the roll.
struct Board {
    // A scene size of zero means the scene takes the window's size: Board(540, 960) lays the scene
    // out at 540 by 960. Passing a different scene size makes the two disagree, and the view then
    // has to map one onto the other. The seed is fixed, so two boards built with the same
    // arguments start from the same generator.
    Board(int w, int h, int sceneW = 0, int sceneH = 0, bool highContrast = false) {
        useOffscreenVideo();
        runtime::RuntimeConfig config;
        config.assetDir = LUDO_SOURCE_ASSETS;
        config.seed = 7;
        config.screenWidth = sceneW > 0 ? sceneW : w;
        config.screenHeight = sceneH > 0 ? sceneH : h;
        engine = std::make_unique<runtime::Runtime>(config);
        ludo::registerGameScripts(*engine);
        // This is a static, so a value set for one board outlives it. Setting it for every board,
        // before its scene loads, keeps a test from depending on which test ran earlier.
        ludo::MainMenuScript::howManyPlayers = 4;
        // Failures in here throw because GoogleTest's fatal assertions return from the function
        // they stand in and cannot be used in a constructor. The exception carries the runtime's
        // or the window's own message.
        if (!engine->loadSceneNow("Ludo")) throw std::runtime_error(engine->fatalError());
        WindowOptions options;
        options.width = w;
        options.height = h;
        options.visible = false;
        options.highContrast = highContrast;
        std::string error;
        window = Window::open(options, *engine, &error);
        if (!window) throw std::runtime_error(error);
    }
    // Drops z, maps the point through the view as it is now and truncates to whole pixels. The
    // image therefore has to come from this board's window with the view unchanged, or the point
    // lands elsewhere.
    engine::Color at(const Image& img, engine::Vec3 world) const {
        const engine::Vec2 p = window->view(*engine).worldToPixel({world.x, world.y});
        return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Throws when the path finds nothing, so callers can use the reference without a check. The
    // object belongs to the scene and must not be kept past it.
    engine::GameObject& object(const char* path) const {
        engine::GameObject* o = engine->scene()->find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    // The window is opened on this runtime, so the order of the two members matters: members are
    // destroyed in reverse, and the window goes first while the runtime still exists.
    std::unique_ptr<runtime::Runtime> engine;
    std::unique_ptr<Window> window;
};

TEST(SdlBoard, HighContrastDrawsWhiteSquaresInBlackLinesPureSidesOnBlack) {
    Board plain(360, 640), high(360, 640, 0, 0, true);
    const Image a = plain.window->capture(*plain.engine), b = high.window->capture(*high.engine);
    // Eight steps of slack per channel: (250, 4, 0) still counts as pure red, (240, 0, 0) does
    // not.
    auto is = [](engine::Color c, int r, int g, int bl) {
        return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - bl) <= 8;
    };
    const engine::Vec3 white = high.object("Board/Cell 06-02").position();
    const engine::Vec3 red = high.object("Board/Cell 07-02").position(); // red's home column
    const engine::Vec3 edge = white + engine::Vec3{19, 0, 0}; // the line to the next square
    const engine::Vec3 outside{0, -330, 0};                   // below the board, above the banner
    EXPECT_TRUE(is(high.at(b, white), 255, 255, 255));
    EXPECT_TRUE(is(high.at(b, red), 255, 0, 0)) << "red at full strength";
    EXPECT_TRUE(is(high.at(b, edge), 0, 0, 0)) << "squares are lined in black";
    EXPECT_TRUE(is(high.at(b, outside), 0, 0, 0)) << "on black";
    EXPECT_FALSE(is(plain.at(a, red), 255, 0, 0)) << "the usual look is the scene's own";
    EXPECT_FALSE(is(plain.at(a, edge), 0, 0, 0));
    EXPECT_FALSE(is(plain.at(a, outside), 0, 0, 0));
    // A piece keeps its numeral: the token's middle is drawn in two colours, not one.
    const engine::Vec3 piece = high.object("Red Player I").position();
    // Thirteen samples are taken along a horizontal line through the token's middle, from 6 units
    // left to 6 right. Packing the channels into one integer, red being 0xFF0000, lets the set
    // count distinct colours; a token without its numeral would give a single one.
    std::set<uint32_t> inks;
    for (int dx = -6; dx <= 6; ++dx) {
        const engine::Color c = high.at(b, piece + engine::Vec3{float(dx), 0, 0});
        inks.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    EXPECT_GE(inks.size(), 2u);
}

TEST(SdlBoard, TheCentreShowsTheFourHouseColours) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        Board b(size.w, size.h, size.sceneW, size.sceneH);
        const Image img = b.window->capture(*b.engine);
        for (const char* house : {"Red", "Blue", "Green", "Yellow"}) {
            SCOPED_TRACE(house);
            const std::string path = std::string("Board/Centre/") + house + " Triangle";
            const engine::Sprite& tri = *b.object(path.c_str()).get<engine::Sprite>();
            // The centroid of the triangle's corners.
            engine::Vec3 c = tri.owner().position();
            // The corners are offsets from the owner's position, so the sum starts there and adds
            // a third of each. Corners (0, 0), (30, 0) and (0, 30) move the sample by (10, 10).
            // The division by 3 relies on the sprite having three points.
            for (const engine::Vec2& p : tri.points) {
                c.x += p.x / 3;
                c.y += p.y / 3;
            }
            const engine::Color got = b.at(img, c);
            EXPECT_TRUE(near(got, {tri.color.r, tri.color.g, tri.color.b})) << describe(got);
        }
        // The board's own squares are white with the dark centre lines apart.
        const engine::Color square = b.at(img, b.object("Board/Cell 06-02").position());
        EXPECT_TRUE(near(square, {255, 255, 255}, 4)) << describe(square);
    }
}

TEST(SdlBoard, AClickOnTheDieRollsIt) {
    for (const Size& size : {kSizes[0], kSizes[2]}) {
        SCOPED_TRACE(size.name);
        Board b(size.w, size.h, size.sceneW, size.sceneH);
        engine::GameObject& dice = b.object("Dice");
        const ui::Button* button = dice.get<ui::Button>();
        ASSERT_TRUE(button && button->pressable());
        std::vector<std::string> ops;
        // The listener refers to ops, so ops is declared first and outlives it. The subscription
        // must also be held until after the frame, or the operation would run unrecorded.
        engine::Subscription listener =
            b.engine->afterOperation.subscribe([&](std::string_view op) { ops.emplace_back(op); });
        const engine::Vec3 p = dice.position();
        const engine::Vec2 px = b.window->view(*b.engine).worldToPixel({p.x, p.y});
        b.window->pushClick(px.x, px.y);
        b.window->pollEvents(*b.engine, 0);
        b.engine->frame(1.0 / 30);
        // Guards the front() below, which is undefined on an empty vector. The first operation
        // alone is compared, so others following it in the same frame do not fail the test.
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), button->operation);
    }
}

// How many of 72 points round a ring's middle line are magenta, the highlight's hue (the
// ring is shaded, so the exact colour varies round it; no piece colour comes close).
int ringPixels(const Image& img, const View& v, const engine::Sprite& s) {
    const engine::Rect r = s.bounds();
    // The bounds reach the ring's outer edge, so half the line's width is taken off to walk along
    // its middle: a half-width of 30 with a line of 4 gives a radius of 28.
    const float radius = r.half.x - s.width * 0.5f;
    int hits = 0;
    for (int k = 0; k < 72; ++k) {
        // Steps of pi/36 are 5 degrees, so 72 of them close the circle; k = 18 is the quarter
        // turn.
        const float a = static_cast<float>(k) * 3.14159265f / 36;
        const engine::Vec2 p =
            v.worldToPixel({r.center.x + radius * std::cos(a), r.center.y + radius * std::sin(a)});
        const engine::Color c = img.at(static_cast<int>(p.x), static_cast<int>(p.y));
        // All three conditions are needed. (230, 60, 240) counts, since 60 + 80 is below 230;
        // white fails on its green, pure red on its blue and pure blue on its red.
        hits += c.r > 170 && c.b > 200 && c.g + 80 < c.r;
    }
    return hits;
}

TEST(SdlBoard, AfterASixTheMovablePiecesRingsAreDrawnAndTheOthersAreNot) {
    Board b(540, 960);
    auto& g = *b.engine->scene()->first<ludo::GameScript>();
    // The ring's bounds are read at the time of the call. Both images are examined after the roll,
    // so the one taken before it is sampled at the places where the rings lie now.
    auto ringAt = [&](const Image& img, int piece) {
        return ringPixels(img, b.window->view(*b.engine),
                          *g.pieces[piece].border->get<engine::Sprite>());
    };
    const Image before = b.window->capture(*b.engine);
    // A six for red: all four red pieces may leave the base.
    for (uint64_t seed = 0;; ++seed) {
        // Drawing advances a generator, so a throwaway probe tests the seed and the match gets a
        // fresh generator with the same seed, whose next draw is then the six.
        engine::Random probe(seed);
        if (probe.range(1, 7) == 6) {
            g.randomNo = engine::Random(seed);
            break;
        }
    }
    g.DiceRoll();
    // Thirty frames of 1/30 s give the roll one second to finish and the rings time to appear.
    for (int i = 0; i < 30; ++i)
        b.engine->frame(1.0 / 30);
    const Image after = b.window->capture(*b.engine);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(ludo::pieceName(p));
        EXPECT_EQ(ringAt(before, p), 0) << "no ring before the roll";
        // More than 60 of the 72 samples means that over 300 of the 360 degrees are lit, which
        // leaves room for a few samples that miss the hue.
        EXPECT_GT(ringAt(after, p), 60) << "a bright ring all round after the six";
    }
    for (int p = 4; p < 16; ++p)
        EXPECT_EQ(ringAt(after, p), 0) << ludo::pieceName(p);
}

// The colour of a piece's body, whatever its shading: the channel that makes it stands out.
bool looksLike(engine::Color c, ludo::Colour colour) {
    // The margins differ by colour. (220, 60, 50) is red because both other channels lie more than
    // 70 below. (240, 200, 60) is not red, as its green is only 40 below, but passes as yellow.
    switch (colour) {
    case ludo::Colour::Red:
        return c.r > c.g + 70 && c.r > c.b + 70;
    case ludo::Colour::Green:
        return c.g > c.r + 40 && c.g > c.b + 40;
    case ludo::Colour::Blue:
        return c.b > c.r + 70 && c.b > c.g + 20;
    case ludo::Colour::Yellow:
        // Yellow is high in two channels, so it is told by its low blue: blue must lie more than
        // 90 below green. That also keeps white out, since 255 + 90 is not below 255.
        return c.r > 170 && c.g > 140 && c.b + 90 < c.g;
    }
    // Reached only with a value outside the four cases; such a colour matches nothing.
    return false;
}

TEST(SdlBoard, PiecesSharingASquareAreAllDrawnAndEachTakesItsOwnClick) {
    // Two of different colours on a star, three (two of one colour) on a plain square.
    const std::vector<std::pair<const char*, std::vector<int>>> stacks = {
        {"Board/Cell 06-01/Star", {0, 12}}, {"Board/Cell 06-04/Track 4", {4, 5, 8}}};
    for (const Size& size : {Size{"360x640", 360, 640, 0, 0}, kSizes[0], kSizes[1]}) {
        SCOPED_TRACE(size.name);
        Board b(size.w, size.h, size.sceneW, size.sceneH);
        auto& g = *b.engine->scene()->first<ludo::GameScript>();
        // Moves the objects alone and leaves step counts and the tracker as they were. That is
        // enough here because the test looks at drawing and clicking, not at the rules of play;
        // placeOnPath is the helper for tests that go on to play.
        for (const auto& [square, group] : stacks)
            for (int p : group)
                g.pieces[p].object->setPosition(b.object(square).position());
        // Has to come before the offsets and scales are read below: drawing is what spreads the
        // pieces of a shared square, and the values must belong to this image.
        const Image img = b.window->capture(*b.engine);
        const View v = b.window->view(*b.engine);
        for (const auto& [square, group] : stacks) {
            SCOPED_TRACE(square);
            std::vector<engine::Vec2> centres;
            for (int p : group) {
                SCOPED_TRACE(ludo::pieceName(p));
                const engine::Sprite& token = *g.pieces[p].object->get<engine::Sprite>();
                const engine::Vec3 at = token.owner().position();
                // A piece is drawn at its object's position plus the hint's offset. The pieces of
                // a group share one position, so the offset is what tells them apart.
                const engine::Vec2 c{at.x + token.hint.offset.x, at.y + token.hint.offset.y};
                // Compares with the centres already collected, so a group of three gives all three
                // pairs. The distance must exceed 0.8 of the drawn width: a token of size 40 at
                // scale 0.7 is drawn 28 wide, and its neighbour must be more than 22.4 away.
                for (const engine::Vec2& other : centres)
                    EXPECT_GT(std::hypot(c.x - other.x, c.y - other.y),
                              0.8f * token.size.x * token.hint.scale)
                        << "drawn over another piece";
                centres.push_back(c);
                // Its body shows on both sides of its symbol.
                for (float side : {-1.f, 1.f}) {
                    bool seen = false;
                    // These are fractions of the full drawn width, so 0.36 lies at 72 percent of
                    // the radius, between the symbol and the rim. One match of the three is enough
                    // for a side.
                    for (float k : {0.32f, 0.36f, 0.4f}) {
                        const float r = k * token.size.x * token.hint.scale;
                        const engine::Vec2 px = v.worldToPixel({c.x + side * r, c.y});
                        seen = seen ||
                               looksLike(img.at(static_cast<int>(px.x), static_cast<int>(px.y)),
                                         ludo::pieceColour(p));
                    }
                    EXPECT_TRUE(seen) << "side " << side;
                }
            }
            // A click where a piece is drawn presses that piece, with every one pressable.
            for (size_t k = 0; k < group.size(); ++k) {
                const int p = group[k];
                SCOPED_TRACE(ludo::pieceName(p));
                // Repeated before each click, because the press before it may have changed what is
                // interactable. With the whole group pressable, the place of the click alone
                // decides which piece answers.
                for (int q : group)
                    g.pieces[q].button->interactable = true;
                std::vector<std::string> ops;
                engine::Subscription listener = b.engine->afterOperation.subscribe(
                    [&](std::string_view op) { ops.emplace_back(op); });
                const engine::Vec2 px = v.worldToPixel(centres[k]);
                b.window->pushClick(px.x, px.y);
                b.window->pollEvents(*b.engine, 0);
                b.engine->frame(1.0 / 30);
                // Ends the recording before ops is examined. Exactly one operation is required, so
                // a click that reached two overlapping pieces would fail as surely as one that
                // reached none.
                listener.reset();
                ASSERT_EQ(ops.size(), 1u);
                EXPECT_EQ(ops[0], g.pieces[p].button->operation);
            }
        }
    }
}

// A generator whose next dice draw (range(1, 7)) is `value`.
engine::Random rollingA(int value) {
    // The search has no upper bound, so the value must be one that the draw can give, or the loop
    // does not end. The probe has already spent its draw, hence the new generator with the same
    // seed.
    for (uint64_t seed = 0;; ++seed) {
        engine::Random probe(seed);
        if (probe.range(1, 7) == value) return engine::Random(seed);
    }
}

// Puts a piece on block steps-1 of its path, its tracker's record with it.
void placeOnPath(ludo::GameScript& g, int piece, int steps) {
    // Steps count from 1: a piece with 20 steps stands on path[19]. Zero must not be passed in, as
    // the index would fall before the start of the path.
    const auto& path = g.colours[ludo::index(ludo::pieceColour(piece))].movementBlocks;
    g.pieces[piece].steps = steps;
    g.pieces[piece].object->setPosition(path[steps - 1]->position());
    // Position, step count and this static record describe the same square and have to change
    // together; the static also outlives the board, so pieces placed in a later test must write it
    // again.
    ludo::PieceTracker::colName[piece] = path[steps - 1]->name();
}

TEST(SdlBoard, APieceThatWalksOrLandsOnACaptureIsDrawnOverThePiecesItMeets) {
    // Red II walks three squares onto green I, passing yellow II on the way: red stays on top
    // while it walks over yellow, on the frame it lands, and while green flies home.
    constexpr int kRed = 1, kGreen = 4, kYellow = 13;
    for (const Size& size : {Size{"360x640", 360, 640, 0, 0}, kSizes[0]}) {
        SCOPED_TRACE(size.name);
        Board b(size.w, size.h);
        auto& g = *b.engine->scene()->first<ludo::GameScript>();
        // Twenty steps is block 19 of red's path. The roll of 3 below takes it over blocks 20 and
        // 21 to block 22, where green stands, with yellow waiting on 21.
        placeOnPath(g, kRed, 20);
        placeOnPath(g, kGreen, 49); // red's block 22
        // Yellow II on red's block 21, stepped over.
        const auto& yellowPath = g.colours[ludo::index(ludo::Colour::Yellow)].movementBlocks;
        // Paths of different colours share their block objects, so red's block 21 can be looked up
        // in yellow's path by identity. The index found plus one is yellow's step count for that
        // square.
        const auto stepped =
            std::find(yellowPath.begin(), yellowPath.end(),
                      g.colours[ludo::index(ludo::Colour::Red)].movementBlocks[21]);
        ASSERT_NE(stepped, yellowPath.end());
        placeOnPath(g, kYellow, static_cast<int>(stepped - yellowPath.begin()) + 1);
        // Copied before the roll because green leaves this square when it is captured, while the
        // checks after landing still need the place.
        const engine::Vec3 landing = g.pieces[kGreen].object->position();
        const engine::Vec3 passed = g.pieces[kYellow].object->position();
        const float half = g.pieces[kRed].object->get<engine::Sprite>()->size.x * 0.5f;
        const View v = b.window->view(*b.engine);
        // Red's body on both sides of its symbol, at this spot.
        auto redAt = [&](const Image& img, engine::Vec3 at, engine::Vec2 drawnOffset) {
            // Both sides must show red, so the first side without it settles the answer. A piece
            // drawn over red from one side would leave the other side red and still be noticed.
            for (float side : {-1.f, 1.f}) {
                bool seen = false;
                // Fractions of the half-width this time: 0.64, 0.72 and 0.8 of it are the same
                // distances as 0.32, 0.36 and 0.4 of the full width.
                for (float k : {0.64f, 0.72f, 0.8f}) {
                    const engine::Vec2 px = v.worldToPixel(
                        {at.x + drawnOffset.x + side * k * half, at.y + drawnOffset.y});
                    seen = seen || looksLike(img.at(static_cast<int>(px.x), static_cast<int>(px.y)),
                                             ludo::Colour::Red);
                }
                if (!seen) return false;
            }
            return true;
        };
        // The image is not needed, but the draw is: the board's look follows the pieces from one
        // drawn frame to the next, so the new positions are drawn once before anything moves.
        b.window->capture(*b.engine);
        g.randomNo = rollingA(3);
        g.DiceRoll();
        // Waits for the roll to end, at most 40 frames, and stops as soon as red can be pressed.
        // If the wait runs out, the assertion on the press below reports it.
        for (int f = 0; f < 40 && !g.pieces[kRed].button->pressable(); ++f)
            b.engine->frame(1.0 / 30);
        ASSERT_TRUE(b.engine->pressObjectNow("Red Player II"));
        int overYellow = 0, landed = -1, flying = 0;
        // Runs for at most 120 frames, four seconds, and ends once six frames after the landing
        // have been checked.
        for (int f = 0; f < 120 && flying < 6; ++f) {
            b.engine->frame(1.0 / 30);
            const Image img = b.window->capture(*b.engine);
            const engine::Vec3 red = g.pieces[kRed].object->position();
            const engine::Vec2 hop = g.pieces[kRed].object->get<engine::Sprite>()->hint.offset;
            if (b.engine->animating()) {
                // Counts as standing on yellow within a quarter of a token's width of its square.
                // Frames of the walk elsewhere are drawn but not judged, which is why the count is
                // checked to be above zero at the end.
                if ((red - passed).length() < 0.5f * half) {
                    EXPECT_TRUE(redAt(img, red, hop)) << "frame " << f << ": over yellow";
                    ++overYellow;
                }
                continue;
            }
            // Green's step count falls to zero when it is captured. Frames between the end of a
            // tween and the capture are passed over, and the first one after it is recorded as the
            // landing.
            if (g.pieces[kGreen].steps != 0) continue;
            if (landed < 0) landed = f;
            ASSERT_LT((red - landing).length(), 0.2f * half);
            EXPECT_TRUE(redAt(img, landing, hop)) << "frame " << f - landed << " after landing";
            ++flying;
        }
        EXPECT_GT(overYellow, 0) << "the walk stood on yellow's square in a drawn frame";
        ASSERT_GE(landed, 0) << "green was captured";
        EXPECT_EQ(flying, 6);
    }
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(engine::Color a, engine::Color b) {
    auto lum = [](engine::Color c) {
        // Turns a channel of 0 to 255 into linear light from 0 to 1, with a straight line near
        // black and a power curve above it.
        auto lin = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    const double la = lum(a), lb = lum(b);
    // Ordering by lightness makes the arguments interchangeable, and the 0.05 keeps black from
    // dividing by zero. White on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SdlBoard, OnASmallPhoneEveryNumeralIsElevenPixelsTallFannedOrNotAndTheStarShows) {
    for (const ludo::Colour colour : ludo::kAllColours) {
        SCOPED_TRACE(ludo::colourWord(colour));
        for (int fanned : {2, 4}) {
            SCOPED_TRACE(std::to_string(fanned) + " on the start square");
            Board b(360, 640);
            auto& g = *b.engine->scene()->first<ludo::GameScript>();
            // The four pieces of a colour have consecutive indices, so first + n walks through
            // them.
            const int first = ludo::pieceIndex(colour, 0);
            // `fanned` pieces share the colour's starting star, one more stands alone.
            for (int n = 0; n < fanned; ++n)
                placeOnPath(g, first + n, 1);
            // With two pieces sharing the start, the third goes alone to path[5], and a single
            // token is measured in the same image as the fanned ones. With four sharing, no piece
            // is left for it.
            if (fanned < 4) placeOnPath(g, first + fanned, 6);
            b.window->capture(*b.engine); // where they arrive, then at rest there
            const Image img = b.window->capture(*b.engine);
            const View v = b.window->view(*b.engine);
            // Covers the pieces placed above: three when two are fanned, four when all are.
            for (int n = 0; n < std::min(fanned + 1, 4); ++n) {
                SCOPED_TRACE(ludo::pieceName(first + n));
                const engine::Sprite& token = *g.pieces[first + n].object->get<engine::Sprite>();
                // Ink and halo come from the rasteriser's own functions, given the token's two
                // colours, so the scan below looks for the colour the numeral is drawn in without
                // a copy of it here.
                const engine::Color ink = raster::tokenLabelColor(token.color, token.color2);
                EXPECT_GE(contrast(ink, raster::tokenLabelHalo(token.color, token.color2)), 7);
                const engine::Vec3 at = token.owner().position();
                const engine::Vec2 c =
                    v.worldToPixel({at.x + token.hint.offset.x, at.y + token.hint.offset.y});
                // The drawn radius in pixels: world size, times the hint's scale, times the view's
                // pixels per unit, halved. A token of 40 at scale 0.5 in a view of 0.9 gives 9.
                const int r = static_cast<int>(token.size.x * token.hint.scale * v.scale / 2);
                // The rows the numeral's ink reaches inside the piece's rim.
                int top = 1 << 20, bottom = -1;
                // Scans the square around the token and keeps pixels whose centre, hence the added
                // half, lies within 0.8 of the radius. Without that limit, a rim of a similar
                // colour could count as ink and make the numeral seem taller.
                for (int y = static_cast<int>(c.y) - r; y <= static_cast<int>(c.y) + r; ++y)
                    for (int x = static_cast<int>(c.x) - r; x <= static_cast<int>(c.x) + r; ++x)
                        if (std::hypot(static_cast<float>(x) + 0.5f - c.x,
                                       static_cast<float>(y) + 0.5f - c.y) <
                                0.8f * static_cast<float>(r) &&
                            near(img.at(x, y), {ink.r, ink.g, ink.b}, 24)) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                // Both end rows count, hence the plus one: rows 100 to 110 are 11 tall. If no ink
                // was found, top is still 1048576 and bottom is -1, so the result is far below
                // zero and the check fails.
                EXPECT_GE(bottom - top + 1, 11) << "numeral rows " << top << " to " << bottom;
            }
            // The star of the square the pieces share is drawn over them.
            const engine::Vec3 square =
                g.colours[ludo::index(colour)].movementBlocks[0]->position();
            const engine::Color star = b.at(img, square);
            EXPECT_TRUE(near(star, {255, 255, 255}, 20)) << describe(star);
        }
    }
}

TEST(SdlBoard, ATumbleKeepsTheWindowDrawingThenTheBoardSleepsAgain) {
    Board b(540, 960);
    runtime::Runtime& e = *b.engine;
    // The first draw uses up the redraw that a new window is due; without it, the assertion that
    // nothing needs drawing would fail before the test began.
    b.window->draw(e);
    ASSERT_FALSE(b.window->needsRedraw(e));
    ASSERT_GT(Window::idleWait(e), 0) << "a waiting board sleeps";
    e.pressObject("Dice");
    e.frame(1.0 / 30);
    int drawn = 0;
    // Mirrors the application's loop: draw when asked, then advance. The limit of 100 ends the
    // loop if the window goes on asking, and the checks after it then show that the effects have
    // not stopped.
    while (b.window->needsRedraw(e) && drawn < 100) {
        // No sleep while it tumbles; the frame after it lands is drawn once more.
        EXPECT_EQ(Window::idleWait(e) == 0, e.effectsRunning());
        b.window->draw(e);
        ++drawn;
        e.frame(1.0 / 30);
    }
    EXPECT_GT(drawn, 10) << "a frame for each step of the tumble";
    EXPECT_FALSE(e.effectsRunning());
    EXPECT_GT(Window::idleWait(e), 0) << "the face is down: sleep until the routine is due";
}

TEST(SdlBoard, AFinishBurstsOverItsWinScreenThenTheBoardSleepsAgain) {
    Board b(540, 960);
    runtime::Runtime& e = *b.engine;
    auto& g = *e.scene()->first<ludo::GameScript>();
    // A copy of the generator from before the burst, held back for the comparison at the end.
    const engine::Random untouched = g.randomNo;
    b.window->draw(e);
    ASSERT_FALSE(b.window->needsRedraw(e));
    // Red's fourth piece is home: its win screen shows at the end of the turn.
    g.colour(ludo::Colour::Red).totalInHouse = 4;
    g.setSide(ludo::Colour::Red);
    // Runs the turn's closing step by name instead of playing a match up to this point. Side and
    // house count have to be set first, since they are what makes it red's finish.
    ASSERT_TRUE(e.invoke(g.owner(), "InitializeDice"));
    ASSERT_TRUE(g.colour(ludo::Colour::Red).screen->showing());
    engine::GameObject& burst = b.object("Red Win/Burst");
    const engine::Sprite& spark = *burst.children().front()->get<engine::Sprite>();
    const double start = e.time();
    int drawn = 0, sparkSeen = 0;
    while (b.window->needsRedraw(e) && drawn < 100) {
        b.window->draw(e);
        // Reads back what the last draw left in the window, so the path that redraws changed
        // rectangles is tested and not a separate capture.
        const Image img = b.window->shown();
        ++drawn;
        // Drawing only: no tween, no routine, nothing drawn from the match's generator.
        EXPECT_FALSE(e.animating());
        EXPECT_EQ(e.routineCount(), 0u);
        // Judged in the middle of the burst only. Near its start the spark has hardly left its
        // object, and the check on its distance would fail.
        if (e.time() - start > 0.2 && e.time() - start < 0.8) {
            EXPECT_TRUE(burst.showing());
            // The spark's object stays where it is and the hint's offset does the moving, so the
            // distance between the two points is the length of that offset.
            const engine::Vec3 p = spark.owner().position();
            const engine::Vec3 at{p.x + spark.hint.offset.x, p.y + spark.hint.offset.y, 0};
            sparkSeen += near(b.at(img, at), {spark.color.r, spark.color.g, spark.color.b}, 40);
            EXPECT_GT((at - p).length(), 20) << "the spark flew out";
        }
        e.frame(1.0 / 30);
    }
    // The loop ends with the last redraw, so its length in engine time is the length of the burst,
    // give or take three frames of 1/30 s.
    EXPECT_NEAR(e.time() - start, ludo::BoardLook::kBurstSeconds, 0.1);
    EXPECT_GT(drawn, 40) << "a frame for each step of the burst";
    EXPECT_GT(sparkSeen, 10);
    EXPECT_FALSE(burst.showing());
    EXPECT_FALSE(e.effectsRunning());
    EXPECT_FALSE(e.nextDue().has_value()) << "nothing to wake the board";
    // Draws from copies, leaving the match's generator alone. One extra draw during the burst
    // would shift the sequence by one place, and eight dice in a row would agree by chance about
    // once in 1.7 million.
    engine::Random a = g.randomNo, want = untouched;
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(a.range(1, 7), want.range(1, 7));
}

// The window redraws only the rectangles that changed since its last frame: at any moment of
// a match (pieces walking and hopping, the die tumbling, rings, dialogs, a letterboxed view)
// it must show what a whole redraw shows. The whole redraws are of a twin match, so that each
// moment is drawn once (the board's look follows the pieces from one drawn frame to the next).
TEST(SdlBoard, RedrawingOnlyWhatChangedShowsWhatAWholeRedrawShows) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Board partial(w, h), whole(w, h);
        // Both players are built with the same arguments and both boards with the same seed, so
        // the two matches make the same moves. A difference in one place would make all later
        // comparisons meaningless.
        ludo::Autoplay playPartial(3, 1), playWhole(3, 1);
        partial.window->draw(*partial.engine);
        whole.window->capture(*whole.engine);
        int compared = 0, whileWalking = 0;
        // At most 1800 frames, one minute of play, ending early once 12 comparisons have been made
        // while pieces walked.
        for (int f = 1; f <= 1800 && whileWalking < 12; ++f) {
            for (Board* b : {&partial, &whole}) {
                (b == &partial ? playPartial : playWhole).step(*b->engine);
                b->engine->frame(1.0 / 30);
            }
            // When the partial board has nothing to draw, the twin is not captured either. Both
            // must draw at the same moments, because the look depends on the frame drawn before.
            if (!partial.window->needsRedraw(*partial.engine)) continue;
            partial.window->draw(*partial.engine);
            const Image want = whole.window->capture(*whole.engine);
            // Comes after both draws, so reading back every fifth frame saves time without letting
            // the twins fall out of step. Rectangles missed in the frames between remain visible
            // in the next comparison unless drawn over.
            if (f % 5 != 0) continue;
            const Image got = partial.window->shown();
            ASSERT_EQ(got.pixels.size(), want.pixels.size());
            size_t differ = 0;
            // The box starts inside out, so the first differing pixel sets all four sides; it
            // serves the failure message.
            int x0 = w, y0 = h, x1 = -1, y1 = -1;
            for (size_t p = 0; p < want.pixels.size(); ++p)
                if (got.pixels[p] != want.pixels[p]) {
                    ++differ;
                    // Pixels are stored row by row: at a width of 540, index 1085 is column 5 of
                    // row 2.
                    const int x = static_cast<int>(p % static_cast<size_t>(want.width)),
                              y = static_cast<int>(p / static_cast<size_t>(want.width));
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                    y1 = std::max(y1, y);
                }
            EXPECT_EQ(differ, 0u) << "frame " << f << ", pixels in (" << x0 << ", " << y0 << ") - ("
                                  << x1 << ", " << y1 << ")";
            ++compared;
            whileWalking += partial.engine->animating() ? 1 : 0;
        }
        // Without this, the test could pass on a match in which nothing moved while it was
        // looking.
        EXPECT_GE(whileWalking, 12) << "pieces walked in " << compared << " compared frames";
    }
}

TEST(SdlBoard, DialogsAreDrawnWithTheirButtons) {
    Board b(540, 960);
    auto& g = *b.engine->scene()->first<ludo::GameScript>();
    for (engine::GameObject* dialog : {g.confirmScreen, g.gameCompletedScreen}) {
        SCOPED_TRACE(dialog->name());
        dialog->setActive(true);
        b.engine->markChanged();
        const Image img = b.window->capture(*b.engine);
        int buttons = 0;
        for (engine::GameObject* child : dialog->children()) {
            const ui::Button* button = child->get<ui::Button>();
            // The sprite gives the sample point as well as the expected colour: 0.4 of the height
            // from the centre is still on the face, whose edge is at 0.5. For a face 60 high, that
            // is 24 units away.
            const engine::Sprite* face = child->get<engine::Sprite>();
            if (!button || !face) continue;
            ++buttons;
            // The button's face is drawn in its colour at its centre, over the dimmed board.
            EXPECT_TRUE(near(b.at(img, child->position() + engine::Vec3{0, face->size.y * 0.4f, 0}),
                             {face->color.r, face->color.g, face->color.b}, 12))
                << child->name();
        }
        // Makes sure the loop met the two buttons; a dialog without any would otherwise pass every
        // check.
        EXPECT_EQ(buttons, 2);
        // The page round a browser's canvas takes the edge's colour: dimmed like the frame.
        const engine::Color edge = img.at(0, 0);
        // Read after the capture, so that it belongs to the frame just drawn.
        EXPECT_TRUE(near(b.window->edgeColour(), {edge.r, edge.g, edge.b}, 1))
            << describe(b.window->edgeColour()) << " for " << describe(edge);
        // Closed again so that the next dialog is drawn alone, and so that the undimmed edge can
        // be compared with the dimmed one.
        dialog->setActive(false);
        const engine::Color plain = b.window->capture(*b.engine).at(0, 0);
        EXPECT_TRUE(near(b.window->edgeColour(), {plain.r, plain.g, plain.b}, 1));
        EXPECT_FALSE(near(plain, {edge.r, edge.g, edge.b}, 10)) << "the dim darkens the edge";
    }
}

// Clicks and keys sent as SDL events, and the operations they ran.
std::vector<std::string> send(Board& b, const std::function<void()>& events) {
    std::vector<std::string> ops;
    engine::Subscription listener =
        b.engine->afterOperation.subscribe([&](std::string_view op) { ops.emplace_back(op); });
    events();
    // The events callback has only queued its input; polling delivers it and one frame of 1/30 s
    // follows. Each call to send therefore moves the engine's clock, which the tests that measure
    // a dialog's first second have to reckon with.
    b.window->pollEvents(*b.engine, 0);
    b.engine->frame(1.0 / 30);
    // Ended before returning, since the listener holds a reference to the local vector.
    listener.reset();
    return ops;
}

// Each dialog answers its own keys only: the roll keys never, and no key in the first second
// it shows, when a key was meant for the board.
TEST(SdlBoard, EachDialogAnswersItsOwnKeysAndNoneInItsFirstSecond) {
    struct Case {
        const char* dialog;
        const char* key;
        const char* op;
        std::vector<std::string> answers; // every key this dialog answers
    };
    const std::vector<std::string> exitKeys = {"y", "n", "escape"}, doneKeys = {"p", "escape"};
    const Case cases[] = {
        {"Exit Dialog", "y", "yesMethod", exitKeys},
        {"Exit Dialog", "n", "noMethod", exitKeys},
        {"Exit Dialog", "escape", "noMethod", exitKeys},
        {"Game Completed Dialog", "p", "yesGameCompleted", doneKeys},
        {"Game Completed Dialog", "escape", "noGameCompleted", doneKeys},
    };
    // Holds the roll keys and the answers of both dialogs, so each dialog is also tried with the
    // keys that belong to the other.
    const std::vector<std::string> keys = {"space", "return", "1", "2", "3",
                                           "4",     "y",      "n", "p", "escape"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + ", " + c.key);
        Board b(540, 960);
        auto& g = *b.engine->scene()->first<ludo::GameScript>();
        const bool exit = std::string_view(c.dialog) == "Exit Dialog";
        auto clickOn = [&](const char* path) {
            const engine::Vec3 p = b.object(path).position();
            const engine::Vec2 px = b.window->view(*b.engine).worldToPixel({p.x, p.y});
            b.window->pushClick(px.x, px.y);
        };
        // The exit dialog is opened by its own button, which also checks the operation. The other
        // appears at the end of a match, so it is switched on directly.
        if (exit)
            EXPECT_EQ(send(b, [&] { clickOn("Exit Button"); }),
                      std::vector<std::string>{"ExitMethod"});
        else
            g.gameCompletedScreen->setActive(true); // as the end of a match shows it
        engine::GameObject& dialog = b.object(c.dialog);
        ASSERT_TRUE(dialog.showing());

        // Taken after the frame that opened the dialog. The ten keys below cost a frame each,
        // about a third of a second, which stays well inside the first second.
        const double shown = b.engine->time();
        for (const std::string& key : keys) {
            SCOPED_TRACE("in the first second: " + key);
            EXPECT_TRUE(send(b, [&] { b.window->pushKey(key); }).empty());
        }
        ASSERT_LT(b.engine->time() - shown, 1.0);
        EXPECT_TRUE(send(b, [&] { clickOn("Dice"); }).empty()) << "a click where the dice is";
        // Still zero means that neither the roll keys nor the click on the die's place started a
        // roll behind the dialog.
        EXPECT_EQ(g.selectDiceNumAnimation, 0);
        while (b.engine->time() - shown < 1.0)
            b.engine->frame(1.0 / 30);

        for (const std::string& key : keys) {
            // Keys that this dialog answers are left out, because one of them would act on it and
            // spoil the rest of the loop. The key under test is sent last for the same reason.
            if (std::find(c.answers.begin(), c.answers.end(), key) != c.answers.end()) continue;
            SCOPED_TRACE("after a second: " + key);
            EXPECT_TRUE(send(b, [&] { b.window->pushKey(key); }).empty());
        }
        EXPECT_TRUE(dialog.showing());
        EXPECT_EQ(send(b, [&] { b.window->pushKey(c.key); }), std::vector<std::string>{c.op});
    }
}

TEST(SdlBoard, TheGameCompletedDialogDrawsOverTheExitDialogAndExitOverItsDim) {
    for (const Size& size : {Size{"360x640", 360, 640, 0, 0}, kSizes[0], kSizes[1]}) {
        SCOPED_TRACE(size.name);
        Board b(size.w, size.h);
        auto& g = *b.engine->scene()->first<ludo::GameScript>();
        // Sets both dialogs each time, so a shot does not depend on the one before it.
        auto shot = [&](bool exitDialog, bool completed) {
            g.confirmScreen->setActive(exitDialog);
            g.gameCompletedScreen->setActive(completed);
            b.engine->markChanged();
            return b.window->capture(*b.engine);
        };
        const Image board = shot(false, false), exitOnly = shot(true, false),
                    completedOnly = shot(false, true), both = shot(true, true);
        // Over the dialog's panel, the exit dialog beneath changes not a pixel.
        const engine::Sprite& panel =
            *b.object("Game Completed Dialog/Panel").get<engine::Sprite>();
        int differ = 0;
        // The grid reaches 0.45 of the panel's size to each side, just short of its edge at 0.5,
        // so the dimmed board around the panel is not compared.
        for (float fx = -0.45f; fx <= 0.45f; fx += 0.05f)
            for (float fy = -0.45f; fy <= 0.45f; fy += 0.05f) {
                // Measured from the world's origin and not from the panel's own position, so the
                // points lie on the panel as long as it is centred there. Moving the panel means
                // adding its position here.
                const engine::Vec3 p{panel.size.x * fx, panel.size.y * fy, 0};
                differ += b.at(completedOnly, p).r != b.at(both, p).r ||
                          b.at(completedOnly, p).g != b.at(both, p).g ||
                          b.at(completedOnly, p).b != b.at(both, p).b;
            }
        EXPECT_EQ(differ, 0) << "points of the exit dialog showing through";
        // EXIT is not dimmed by the exit dialog, and is by the game-completed one.
        const engine::Vec3 exit = b.object("Exit Button").position() + engine::Vec3{-40, 0, 0};
        const engine::Color plain = b.at(board, exit);
        EXPECT_TRUE(near(b.at(exitOnly, exit), {plain.r, plain.g, plain.b}, 2))
            << describe(b.at(exitOnly, exit));
        EXPECT_FALSE(near(b.at(completedOnly, exit), {plain.r, plain.g, plain.b}, 12))
            << describe(b.at(completedOnly, exit));
    }
}

// How to play and the sound button in a window: clicks, touches and keys reach them, the card
// draws over the board and closes on a tap anywhere without pressing what lies beneath, and
// muted, the audio device stays closed while the game's sounds are asked for as before.
TEST(SdlBoard, HowToPlayAndTheSoundButtonAnswerClicksTouchesAndKeys) {
    // Selects SDL's dummy audio driver, which needs no sound hardware. SDL reads the variable when
    // audio starts, so it has to be set before the mixer is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Board b(540, 960);
    std::unique_ptr<SdlMixer> mixer = SdlMixer::open(b.engine->log());
    ASSERT_TRUE(mixer);
    // The runtime gets a plain pointer while the test keeps ownership. The mixer is declared after
    // the board and is destroyed before it, so the pointer has to be cleared at the end of the
    // test.
    b.engine->setMixer(mixer.get());
    auto& g = *b.engine->scene()->first<ludo::GameScript>();
    auto pixelOf = [&](const char* path) {
        const engine::Vec3 p = b.object(path).position();
        return b.window->view(*b.engine).worldToPixel({p.x, p.y});
    };
    auto click = [&](const char* path) {
        const engine::Vec2 px = pixelOf(path);
        b.window->pushClick(px.x, px.y);
    };
    auto touch = [&](const char* path) {
        const engine::Vec2 px = pixelOf(path);
        b.window->pushTouch(px.x, px.y);
    };
    auto cardUp = [&] { return b.object("Help/Card").showing(); };
    const engine::Sprite& panel = *b.object("Help/Card/Panel").get<engine::Sprite>();

    // The pushes are stored as callables so that send can subscribe before they run. They refer to
    // the lambdas above and are valid only inside this test.
    struct Way {
        const char* what;
        std::function<void()> open, close;
    };
    const Way ways[] = {
        {"click, then H", [&] { click("Help Button"); }, [&] { b.window->pushKey("h"); }},
        {"touch, then a click on the dice", [&] { touch("Help Button"); }, [&] { click("Dice"); }},
        {"H, then Escape", [&] { b.window->pushKey("h"); }, [&] { b.window->pushKey("escape"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Opening and closing the card run no operation, so an empty list is the expected result;
        // whether the card opened is seen from its showing.
        EXPECT_TRUE(send(b, way.open).empty());
        ASSERT_TRUE(cardUp());
        const Image img = b.window->capture(*b.engine);
        EXPECT_TRUE(near(b.at(img, panel.owner().position() + engine::Vec3{200, -340, 0}),
                         {panel.color.r, panel.color.g, panel.color.b}, 4))
            << "the card lies over the board";
        EXPECT_TRUE(send(b, [&] { b.window->pushKey("space"); }).empty());
        EXPECT_TRUE(send(b, way.close).empty()) << "nothing beneath was pressed";
        EXPECT_FALSE(cardUp());
        EXPECT_EQ(g.selectDiceNumAnimation, 0);
    }

    // The speaker: its icon follows the state; muted, a sound asked for opens no device.
    auto icon = [&] {
        const Image img = b.window->capture(*b.engine);
        const engine::Vec3 at = b.object("Sound Button").position();
        // Counts near-white points on a 19 by 19 grid, 361 in all, around the button's centre. The
        // number has no meaning alone: it is compared with the count of the other state, which a
        // different icon changes.
        int white = 0;
        for (float dx = -18; dx <= 18; dx += 2)
            for (float dy = -18; dy <= 18; dy += 2)
                white += near(b.at(img, at + engine::Vec3{dx, dy, 0}), {255, 255, 255}, 40);
        return white;
    };
    // Taken before the first click, as the reference for the icon both when muted and after the
    // sound is back.
    const int sounding = icon();
    EXPECT_TRUE(send(b, [&] { click("Sound Button"); }).empty());
    EXPECT_TRUE(mixer->muted());
    EXPECT_FALSE(mixer->deviceOpen());
    EXPECT_NE(icon(), sounding) << "the crossed-out speaker";
    EXPECT_EQ(send(b, [&] { click("Exit Button"); }), std::vector<std::string>{"ExitMethod"});
    EXPECT_FALSE(mixer->deviceOpen()) << "the button sound was asked for and not heard";
    EXPECT_EQ(mixer->playing(), 0);

    // 31 frames make 1.03 s. Thirty would land on the one-second limit itself, where rounding
    // could leave the key unanswered.
    for (int i = 0; i < 31; ++i) // the exit dialog takes keys after a second
        b.engine->frame(1.0 / 30);
    EXPECT_TRUE(send(b, [&] { b.window->pushKey("m"); }).empty());
    EXPECT_FALSE(mixer->muted());
    EXPECT_EQ(icon(), sounding);
    // A touch on Exit asks for the button sound again, this time unmuted, and that request is what
    // opens the device. Unmuting alone is not checked to open it.
    EXPECT_EQ(send(b, [&] { touch("Exit Button"); }), std::vector<std::string>{"ExitMethod"});
    EXPECT_TRUE(mixer->deviceOpen()) << "heard again";
    EXPECT_TRUE(send(b, [&] { touch("Sound Button"); }).empty());
    EXPECT_TRUE(mixer->muted());
    EXPECT_FALSE(mixer->deviceOpen());
    b.engine->setMixer(nullptr);
}

TEST(SdlMenu, ShowsItsButtons) {
    useOffscreenVideo();
    runtime::RuntimeConfig config;
    config.assetDir = LUDO_SOURCE_ASSETS;
    // Declared before the window that is opened on it, so the window is destroyed first.
    runtime::Runtime e(config);
    ludo::registerGameScripts(e);
    ASSERT_TRUE(e.loadSceneNow("Main Menu"));
    WindowOptions options;
    options.visible = false;
    std::string error;
    auto window = Window::open(options, e, &error);
    ASSERT_TRUE(window) << error;
    const Image img = window->capture(e);
    int buttons = 0;
    for (ui::Button* b : e.scene()->all<ui::Button>()) {
        if (!b->owner().showing()) continue; // the help card's, until it is opened
        const engine::Sprite* face = b->owner().get<engine::Sprite>();
        ASSERT_NE(face, nullptr);
        const engine::Vec3 p = b->owner().position();
        // Samples 0.4 of the face's width to the left of the centre, inside the edge at 0.5: a
        // face 200 wide is read 80 units from its middle.
        const engine::Vec2 px = window->view(e).worldToPixel({p.x - face->size.x * 0.4f, p.y});
        EXPECT_TRUE(near(img.at(static_cast<int>(px.x), static_cast<int>(px.y)),
                         {face->color.r, face->color.g, face->color.b}, 12))
            << b->owner().name();
        ++buttons;
    }
    // The count also guards the loop, which would pass without a single check if no button were
    // showing.
    EXPECT_EQ(buttons, 6) << "four choices, how to play and the sound";
}

} // namespace
} // namespace sdl::test
