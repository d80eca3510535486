#pragma once
// Shared by the window's source files; nothing outside src/platform/sdl includes this.
#include "contrast.h"
#include "raster.h"
#include "window.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <array>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Component;
class Sprite;
class Log;
} // namespace engine

namespace sdl {

enum class Align { Left, Center, Right };

// Which adverts show, and where the banner is: a change redraws the window.
int adState(const runtime::Runtime& engine);

struct Window::Impl {
    ~Impl();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool software = false;
    bool highContrast = false; // the high-contrast palette (contrast.h) over the scene's
    engine::Color themed(engine::Color c) const { return highContrast ? highContrastFill(c) : c; }
    engine::Color themedOutline(engine::Color fill, engine::Color c) const {
        return highContrast ? highContrastOutline(fill, c) : c;
    }
    // The screen holds the last frame's pixels, so a frame redraws only what changed: the
    // software renderer's window surface, and the browser's canvas (its WebGL context keeps
    // its drawing buffer, set in pre.js).
    bool keepsPixels = false;
    // The renderer for the window made: false when there is none.
    bool createRenderer(runtime::Runtime& engine, bool offscreen, const char* driver);
    int vsync = -1;                // what the renderer was last told
    FT_Library freetype = nullptr; // none: text is not drawn
    std::string iconPath;          // set until the icon is loaded after the first frame
    // The size a person may shrink the window to.
    static constexpr int kMinimumWidth = 120, kMinimumHeight = 160;
    bool minimumSizeSet = false;
    void setMinimumSize();
    engine::Log* log = nullptr;
    int errorLines = 0;
    void logError(std::string_view what); // with SDL_GetError(), rate-limited
    void logLine(const std::string& line);
    // Logs `what` when an SDL call returned an error code.
    bool check(int rc, const char* what) {
        if (rc != 0) logError(what);
        return rc == 0;
    }

    // A person's tap, click or key this soon after an interstitial comes up was meant for
    // the game beneath it: it does not close the ad.
    static constexpr double kAdGraceSeconds = 0.3;
    std::function<double()> clock;
    int adSeen = 0;        // the engine's count of interstitials shown, when last looked at
    double adAppeared = 0; // by `clock`, when the showing interstitial was first noticed
    void noteAd(runtime::Runtime& engine);
    bool adJustAppeared() const { return clock() - adAppeared < kAdGraceSeconds; }

    // Window state.
    bool dirty = true;
    bool minimized = false;
    uint64_t drawnChanges = ~0ULL;
    double drawnTime = -1; // game time of the last frame drawn
    int drawnAds = -1;
    int outW = 0, outH = 0;
    bool updateOutputSize(runtime::Runtime& engine); // true when it changed

    // Shape textures by look hash.
    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint32_t centre = 0; // the middle pixel, for nine-slice fills
        uint64_t used = 0;   // the frame it was last shown in
        uint64_t drawn = 0;  // when it was last drawn, by drawTick
    };
    std::unordered_map<uint64_t, Tex> shapes;
    size_t shapePixels = 0; // what the shape textures hold
    uint64_t drawTick = 0;
    Tex sized; // while measuring, what a texture not made yet would cover
    // While the screen keeps its pixels, a texture is needed again only where a later frame
    // redraws: past a budget the ones drawn longest ago go, even those on the screen, so
    // that a larger window does not hold more. `keep` is the one just made.
    void boundTextures(uint64_t keep, bool text);
    std::vector<uint32_t> scratch;
    void trimScratch();
    uint64_t frameNo = 0;
    const Tex* shapeTexture(const raster::Look& look);
    // Blits a whole shape texture with its top-left at (x, y).
    void blit(const raster::Look& look, int x, int y);
    // A rounded-rect-family shape covering the pixel rect [x0, x1) x [y0, y1) (its edges;
    // shadows and glows spill outside). Large ones are drawn in nine slices.
    void roundRect(raster::Look look, int x0, int y0, int x1, int y1);
    void fillRect(int x, int y, int w, int h, engine::Color c);
    // A shape centred on a fractional pixel position.
    void centred(raster::Look look, float cx, float cy);
    // A tumbling die: an upright texture turned by `angle` (radians anticlockwise) and
    // resized by `scale` as it is drawn.
    void tumblingDie(raster::Look look, float cx, float cy, float angle, float scale);

    // Text.
    std::string fontDir;
    struct FontKey {
        int px;
        bool bold;
        bool operator==(const FontKey&) const = default;
    };
    // One face a weight, set to the size asked for when a text is made, over the font file
    // mapped read-only (the tables are read in place, not copied); the metrics of each size
    // kept beside.
    struct Face {
        FT_Face face = nullptr;
        void* file = nullptr;
        size_t fileBytes = 0;
        int size = 0;
    };
    std::array<Face, 2> faces{}; // regular, bold
    struct Font {
        FontKey key;
        FT_Face face = nullptr; // the face of its weight, at its size until the next font()
        int ascent = 0;         // pixels from the top of a line to the baseline
        int height = 0;         // of a line
        int capTop = 0;         // pixels from the top of a rendered line to the top of a capital
        int capHeight = 0;
        uint64_t used = 0;
    };
    std::vector<Font> fonts;
    bool fontMissingLogged = false;
    Font* font(int px, bool bold);
    bool openFace(Face& face, bool bold);
    void closeFaces();
    // A line of text laid out: each glyph's index and pen position (26.6), and the box of
    // its pixels with the origin's offset in it.
    struct Line {
        struct Glyph {
            FT_UInt index;
            FT_Pos x;
        };
        std::vector<Glyph> glyphs;
        int w = 0, h = 0, x0 = 0, y0 = 0;
    };
    Line laidOut;
    bool layout(std::string_view text, const Font& f);
    struct TextTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        int capTop = 0, capHeight = 0;
        uint64_t used = 0;
        uint64_t drawn = 0; // by drawTick
    };
    std::unordered_map<uint64_t, TextTex> texts;
    size_t textPixels = 0;
    const TextTex* textTexture(std::string_view text, int px, bool bold, engine::Color color);
    // Draws text with its capitals centred vertically on y; x is the left edge, the centre or
    // the right edge by `align`, ringed by `halo` unless it is transparent. False when nothing
    // could be drawn.
    bool text(std::string_view text, int px, bool bold, engine::Color color, float x, float y,
              Align align, engine::Color halo = {0, 0, 0, 0});
    // Fits text into maxWidth by lowering the size.
    int fitSize(std::string_view text, int px, bool bold, float maxWidth);

    void evictUnused();
    void clearCaches();

    // Drawing.
    struct Item {
        int order;
        uint32_t object;
        uint16_t kind; // 0 sprite, 1 text
        uint16_t index;
        const engine::Component* component;
    };
    std::vector<Item> items;
    std::vector<uint64_t> sigs;  // what each item looks like
    std::vector<SDL_Rect> boxes; // the pixels each item covers
    // What is on the window: each item's signature and box, sorted by signature.
    struct Drawn {
        uint64_t sig;
        SDL_Rect box;
        uint32_t key0, keys; // its cached textures: keys[key0, key0 + keys)
        bool operator<(const Drawn& o) const { return sig < o.sig; }
    };
    std::vector<Drawn> drawn, drawing;
    // The cache keys of the textures each item uses (text keys tagged), so that an item left
    // as it was keeps its textures in the caches without being redrawn.
    struct UsedKey {
        uint64_t key;
        bool text;
    };
    std::vector<UsedKey> drawnKeys, drawingKeys;
    bool recording = false; // texture lookups add their keys to drawingKeys
    uint64_t drawnViewSig = 0;
    int drawnAdState = -1;
    SDL_Surface* drawnSurface = nullptr;
    // The rectangles of the window the last frame changed; empty when nothing changed.
    std::vector<SDL_Rect> damage;
    bool damageAll = true; // the last frame redrew the whole window
    // While measuring, the drawing calls only add what they would cover to `covered`.
    bool measuring = false;
    SDL_Rect covered{};
    void cover(const SDL_Rect& r);
    // Works out pageEdge, the colour the canvas shows at its edge, and in a browser gives it
    // to the page round the canvas.
    void notePageEdge(engine::Color bg);
    engine::Color pageEdge{0, 0, 0, 0};
    void collectItems(const runtime::Runtime& engine);
    void drawItem(size_t i, const View& view);
    // `drawAt`: the game time the drawing-only effects are shown at (default: the engine's).
    // `whole`: redraw every pixel; otherwise only what changed since the last frame (when the
    // screen keeps its pixels between frames).
    void renderFrame(runtime::Runtime& engine, std::optional<double> drawAt = std::nullopt,
                     bool whole = true);
    void drawSprite(const engine::Sprite& sprite, const View& view);
    void measureItems(const View& view, bool whole);
    void findDamage(bool whole, const SDL_Rect& all);
    void drawRectShape(const engine::Sprite& s, raster::Look& look, float k, int x0, int y0, int x1,
                       int y1);
    void drawTokenLabel(const engine::Sprite& s, const raster::Look& look, engine::Vec2 c);
    void drawAds(runtime::Runtime& engine);
    bool windowEvent(runtime::Runtime& engine, Uint8 event);
    bool keyDown(runtime::Runtime& engine, const SDL_KeyboardEvent& key);
    void drawBanner(const AdLayout& l, float s);
    void drawInterstitial(const AdLayout& l, float s);

    // Watching a match (Window::watch).
    std::function<void(std::string_view)> watchControl;
    std::optional<WatchBar> watchBar;
    View::PixelRect speedButton() const;
    void drawWatchBar();

    // Input.
    engine::Vec2 windowToPixel(float x, float y) const;
    void press(runtime::Runtime& engine, engine::Vec2 pixel);
};

// The file at `path` for SDL to read, opened as engine::openRegular opens it (a FIFO never
// blocks, only a regular file of at most `maxBytes` opens); nullptr with `why` set.
SDL_RWops* openRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string* why);

} // namespace sdl
