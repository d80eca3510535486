#pragma once
#include "../engine/draw_hint.h"
#include "../engine/object.h"

#include <string>

namespace ui {

enum class Align { Left, Center, Right };

class TextLabel : public engine::Component {
public:
    std::string text;
    float size = 24; // glyph height in world units
    engine::Color color{};
    Align align = Align::Center;
    bool bold = false;
    int order = 0;
    engine::DrawHint hint; // set by presentation effects, never by scene data
};

} // namespace ui
