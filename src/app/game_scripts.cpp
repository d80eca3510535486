#include "game_scripts.h"

#include "look/board_look.h"
#include "match/game_script.h"
#include "menus/ad_script.h"
#include "menus/help_card.h"
#include "menus/main_menu.h"
#include "platform/runtime/runtime.h"
#include "presentation/mute_button.h"
#include "presentation/resize_camera.h"
#include "presentation/sound_manager.h"
#include "tracking/piece_tracker.h"

namespace ludo {

namespace {
template <class T> void add(runtime::Runtime& e, const char* name) {
    e.registerScript(name, [] { return std::make_unique<T>(); });
}
} // namespace

void registerGameScripts(runtime::Runtime& engine) {
    // The class-level values the scripts share outlive a runtime: each new one starts them
    // afresh, so nothing of an earlier run in the same process (a replay, a monkey session,
    // a test) carries into it.
    MainMenuScript::howManyPlayers = 0;
    PieceTracker::colName.fill("none");
    SoundManagerScript::forgetSources();
    add<GameScript>(engine, "GameScript");
    add<SoundManagerScript>(engine, "SoundManagerScript");
    add<ResizeCamera>(engine, "ResizeCamera");
    add<BoardLook>(engine, "BoardLook");
    add<MainMenuScript>(engine, "MainMenuScript");
    add<Adscript>(engine, "Adscript");
    add<HelpCard>(engine, "HelpCard");
    add<MuteButton>(engine, "MuteButton");
    PieceTracker::registerAll(engine);
}

} // namespace ludo
