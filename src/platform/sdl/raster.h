#pragma once
// Shapes rasterised on the CPU at their exact pixel size, from signed distances: every edge
// gets one pixel of coverage ramp, so the result is smooth at any resolution. The window
// turns the pixels into cached textures. No SDL in here.
#include "../engine/math.h"

#include <cstdint>
#include <vector>

namespace sdl::raster {

enum class Kind : uint8_t {
    RoundRect, // rounded rect, outline in color2, optional drop shadow
    Panel,     // dialog card: rounded rect with a soft shadow
    Glow,      // soft glowing rounded frame of width `line`
    Circle,    // disc, outline in color2
    Ring,      // bright ring of width `line` with a soft glow
    Star,      // five-pointed star, outline in color2
    Triangle,  // three points
    Token,     // glossy game piece with a symbol
    Die,       // rounded die with pips
    Close,     // a close button: dark disc with a white cross
    Speaker,   // a loudspeaker with sound waves, or crossed out (pips 0) when muted
};

enum class Symbol : uint8_t { None, Circle, Square, Triangle, Diamond };

// Everything that decides the pixels; equal looks give equal pixels, so the hash of a look
// keys the texture cache. All lengths in pixels, y down, relative to the shape's centre.
struct Look {
    Kind kind = Kind::RoundRect;
    Symbol symbol = Symbol::None;
    bool hasColor2 = false;
    bool shadow = false;
    int pips = 0;
    int texWidth = 0, texHeight = 0;
    float centerX = 0, centerY = 0; // shape centre in the texture
    float halfW = 0, halfH = 0;
    float radius = 0;
    float line = 0;
    engine::Color color{};
    engine::Color color2{};
    float points[6] = {}; // triangle corners
    float angle = 0;      // a die's turn, radians anticlockwise
    // Drop shadow of rounded rects and panels; set by prepare() from the full size, so a
    // nine-slice piece of a big shape keeps the big shape's shadow.
    float shadowDy = 0, shadowBlur = 0, shadowAlpha = 0;
};

// Fills in what follows from the shape's full size (the shadow); call before margin().
void prepare(Look& look);

uint64_t hash(const Look& look);
// Pixels outside the half extents the shape's shadow, glow or outline may reach.
int margin(const Look& look);
// Fills `out` (texWidth * texHeight, 0xAARRGGBB, straight alpha).
void rasterize(const Look& look, std::vector<uint32_t>& out);

// Where a token's label sits and how big it may be, relative to the token's centre.
struct LabelBox {
    float dx = 0, dy = 0; // offset of the label's centre, pixels, y down
    float maxWidth = 0;   // the label must fit the symbol
    float pixelSize = 0;  // font size
};
LabelBox tokenLabel(Symbol symbol, float halfSize);
// The label colour on a token: readable on the symbol.
engine::Color tokenLabelColor(engine::Color body, engine::Color symbol);
// The halo around a token's label, for where it spills over the symbol onto the body.
engine::Color tokenLabelHalo(engine::Color body, engine::Color symbol);
Symbol parseSymbol(const char* name);

} // namespace sdl::raster
