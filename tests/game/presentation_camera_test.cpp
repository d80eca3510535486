// The camera fit: the board fills the screen without being cut off, fixed at scene start.
#include "menus_helpers.h"

namespace ludo::test {
namespace {

// An orthographic size is half the visible height, so the view is 2 * size high and that times
// `aspect` wide, in the same world units as the sprite.
struct Fit {
    float size;           // the main camera's orthographic size
    float boardW, boardH; // the fitted sprite's world size
    float aspect;         // the screen's
};

// The screen size and the player count are set before the load because the fit is made at scene
// start; the values returned are measured after it.
Fit loadAt(Game& game, const std::string& scene, int w, int h) {
    MainMenuScript::howManyPlayers = 4;
    game.engine->setScreenSize(w, h);
    require(game.engine->loadSceneNow(scene), game.engine->fatalError());
    engine::Camera* camera = game.engine->scene()->mainCamera();
    const ResizeCamera* fit = game.engine->scene()->first<ResizeCamera>();
    // The bounds hold half extents, hence the doubling in the result.
    const engine::Rect bounds = fit->targetSize->bounds();
    return {camera->orthographicSize, bounds.half.x * 2, bounds.half.y * 2,
            static_cast<float>(w) / static_cast<float>(h)};
}

// Where the screen is wider than the sprite the height decides the fit, and where it is narrower
// the width does; the sprite must never lose an edge.
TEST(PresentationCamera, TheWholeBoardShowsAndFillsOneDirectionOnEveryScreenShape) {
    // Compares width over height: the board is 600 / 930, about 0.645, so 540 x 960 (0.5625) is
    // Narrower and 768 x 1024 (0.75) is Wider.
    enum Shape { Narrower, Same, Wider };
    struct Case {
        const char* scene;
        int w, h;
        // The screen against the fitted sprite: 600 x 930 on the board, 600 x 1000 in the menu.
        Shape shape;
    };
    const Case cases[] = {
        {"Ludo", 540, 960, Narrower},      {"Ludo", 1080, 2400, Narrower},
        {"Ludo", 600, 930, Same},          {"Ludo", 1200, 1860, Same},
        {"Ludo", 768, 1024, Wider},        {"Ludo", 1920, 1080, Wider},
        {"Main Menu", 540, 960, Narrower}, {"Main Menu", 1200, 2000, Same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        Game game;
        const Fit f = loadAt(game, c.scene, c.w, c.h);
        const float visibleH = 2 * f.size, visibleW = visibleH * f.aspect;
        // A thousandth of the sprite's height, 0.93 on the board, which stays under the margin of
        // 1 that the Wider case asks for.
        const float tol = 1e-3f * f.boardH;
        EXPECT_GE(visibleH, f.boardH - tol) << "cut off at the top and bottom";
        EXPECT_GE(visibleW, f.boardW - tol) << "cut off at the sides";
        switch (c.shape) {
        case Same:
            EXPECT_EQ(f.size, f.boardH * 0.5f);
            EXPECT_NEAR(visibleW, f.boardW, tol);
            break;
        case Wider:
            // The height fits exactly, 465 for the board, and the spare room is at the sides.
            EXPECT_EQ(f.size, f.boardH * 0.5f);
            EXPECT_GT(visibleW, f.boardW + 1);
            break;
        case Narrower:
            // The view grows until the width fits: 600 / (2 * 0.5625) is about 533 on a 540 x 960
            // board, against 465 for the height alone.
            EXPECT_GT(f.size, f.boardH * 0.5f + 1);
            EXPECT_NEAR(visibleW, f.boardW, tol);
            break;
        }
    }
}

// Thirty frames after the turn the size is still the portrait one; loading the scene again fits it
// anew.
TEST(PresentationCamera, TurningTheScreenAfterSceneStartChangesNothingUntilTheNextLoad) {
    Game game;
    const Fit portrait = loadAt(game, "Ludo", 540, 960);
    game.engine->setScreenSize(960, 540);
    game.frames(30);
    EXPECT_EQ(game.engine->scene()->mainCamera()->orthographicSize, portrait.size);

    // At 960 x 540 the height decides, so the size falls from about 533 to 465 and the two loads
    // can be told apart.
    const Fit landscape = loadAt(game, "Ludo", 960, 540);
    EXPECT_EQ(landscape.size, landscape.boardH * 0.5f);
    EXPECT_NE(landscape.size, portrait.size);
}

// The fit sits on the side camera's object yet must resize the scene's main camera, looked up when
// start runs and not remembered from an earlier run.
TEST(PresentationCamera, TheFitResizesWhicheverCameraIsMainWhenItRuns) {
    Game game;
    loadAt(game, "Ludo", 540, 960);
    engine::Scene& scene = *game.engine->scene();
    engine::Camera& board = *scene.mainCamera();
    engine::GameObject& probe = scene.create("Probe");
    auto& sprite = probe.add<engine::Sprite>();
    sprite.size = {200, 100};
    engine::GameObject& side = scene.create("Side Camera");
    auto& sideCamera = side.add<engine::Camera>();
    // 123 here and 77 below are far from the expected 177.8, so a write to the wrong camera would
    // show.
    sideCamera.orthographicSize = 123;
    auto& fit = side.add<ResizeCamera>();
    fit.targetSize = &sprite;
    // A 2:1 sprite on a 9:16 screen: as wide as the screen, 200 / (2 * 0.5625).
    const float expected = 200.0f / (2 * 540.0f / 960.0f);

    fit.start();
    // 200 / 1.125 is about 177.8; fitting by height would give only 50, so this also shows that
    // the width decided.
    EXPECT_NEAR(board.orthographicSize, expected, 1e-3);
    EXPECT_EQ(sideCamera.orthographicSize, 123) << "its own camera is not the main one";

    // The flag moves from one camera to the other, so only one of these two is main at a time.
    board.main = false;
    sideCamera.main = true;
    board.orthographicSize = 77;
    fit.start();
    EXPECT_NEAR(sideCamera.orthographicSize, expected, 1e-3);
    EXPECT_EQ(board.orthographicSize, 77);
}

} // namespace
} // namespace ludo::test
