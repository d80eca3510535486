// The real board in a real (offscreen) window.
#include "window_fixture.h"

#include "app/game_scripts.h"
#include "menus/main_menu.h"
#include "platform/ui/button.h"

namespace sdl::test {
namespace {

struct Board {
    Board(int w, int h, int sceneW = 0, int sceneH = 0) {
        useOffscreenVideo();
        engine::EngineConfig config;
        config.assetDir = LUDO_SOURCE_ASSETS;
        config.seed = 7;
        config.screenWidth = sceneW > 0 ? sceneW : w;
        config.screenHeight = sceneH > 0 ? sceneH : h;
        engine = std::make_unique<engine::Engine>(config);
        ludo::registerGameScripts(*engine);
        ludo::MainMenuScript::howManyPlayers = 4;
        if (!engine->loadSceneNow("Ludo")) throw std::runtime_error(engine->fatalError());
        WindowOptions options;
        options.width = w;
        options.height = h;
        options.visible = false;
        std::string error;
        window = Window::open(options, *engine, &error);
        if (!window) throw std::runtime_error(error);
    }
    engine::Color at(const Image& img, engine::Vec3 world) const {
        const engine::Vec2 p = window->view(*engine).worldToPixel({world.x, world.y});
        return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    engine::GameObject& object(const char* path) const {
        engine::GameObject* o = engine->scene()->find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<Window> window;
};

struct Size {
    const char* name;
    int w, h, sceneW, sceneH;
};
const Size kSizes[] = {
    {"540x960", 540, 960, 0, 0},
    {"1080x1920", 1080, 1920, 0, 0},
    {"landscape", 1280, 720, 0, 0},
    {"resized to landscape after the start", 960, 540, 540, 960},
};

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
    for (const Size& size : {kSizes[0], kSizes[3]}) {
        SCOPED_TRACE(size.name);
        Board b(size.w, size.h, size.sceneW, size.sceneH);
        engine::GameObject& dice = b.object("Dice");
        const ui::Button* button = dice.get<ui::Button>();
        ASSERT_TRUE(button && button->pressable());
        std::vector<std::string> ops;
        b.engine->afterOperation = [&](std::string_view op) { ops.emplace_back(op); };
        const engine::Vec3 p = dice.position();
        const engine::Vec2 px = b.window->view(*b.engine).worldToPixel({p.x, p.y});
        b.window->pushClick(px.x, px.y);
        b.window->pollEvents(*b.engine, 0);
        b.engine->frame(1.0 / 30);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), button->operation);
    }
}

} // namespace
} // namespace sdl::test
