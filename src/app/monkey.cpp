#include "monkey.h"

#include "autoplay.h"
#include "game_scripts.h"
#include "loop.h"
#include "match_record.h"
#include "platform/ads/ads.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "record_check.h"
#include "stepper.h"

#include <vector>

namespace ludo {

namespace {

struct Session {
    engine::Random rnd;
    std::vector<std::string> buttons; // every button's object path in the current scene
    std::vector<bool> quitButtons;
    uint64_t generation = ~0ull;

    explicit Session(uint64_t seed) : rnd(seed * 0x9e3779b97f4a7c15ULL + 17) {}
    bool chance(int percent) { return rnd.range(0, 100) < percent; }

    void act(runtime::Runtime& e) {
        if (e.sceneGeneration() != generation) {
            generation = e.sceneGeneration();
            buttons.clear();
            quitButtons.clear();
            for (ui::Button* b : e.scene()->all<ui::Button>()) {
                buttons.push_back(b->owner().path());
                quitButtons.push_back(b->operation == "quit");
            }
        }
        // Quitting ends the session; let it happen now and then, not every few seconds.
        const bool mayQuit = chance(3);
        switch (rnd.range(0, 10)) {
        case 0:
        case 1:
        case 2:
        case 3: // any button, pressable or not
            if (!buttons.empty()) {
                const auto k = static_cast<size_t>(rnd.range(0, static_cast<int>(buttons.size())));
                if (!quitButtons[k] || mayQuit) e.pressObject(buttons[k]);
            }
            break;
        case 4:
        case 5: {
            static const char* keys[] = {"space", "return", "escape", "1", "2", "3",
                                         "4",     "y",      "n",      "p", "h", "m"};
            e.pressKey(keys[rnd.range(0, 12)]); // no key quits
            break;
        }
        case 6: {
            // A tap anywhere in view.
            engine::Camera* cam = e.scene()->mainCamera();
            const float h = cam ? cam->orthographicSize : 500;
            e.pressAt({static_cast<float>(rnd.range(-1000, 1001)) * h / 1000 * 0.6f,
                       static_cast<float>(rnd.range(-1000, 1001)) * h / 1000},
                      static_cast<float>(rnd.range(0, 30)));
            break;
        }
        case 7:
            if (e.ads().interstitialShowing()) e.closeAd();
            break;
        default:
            break; // a moment of doing nothing
        }
    }

    double frameTime() {
        switch (rnd.range(0, 20)) {
        case 0:
            return 0.0; // two events in one instant
        case 1:
            return 0.5; // a stall
        case 2:
            return 1.0 / static_cast<double>(rnd.range(5, 200));
        default:
            return 1.0 / 30.0;
        }
    }
};

// The loop's source for a session: a burst of random presses now and then, the autoplay's
// press on most frames when it plays too, and odd frame times.
class MonkeySource : public InputSource {
public:
    MonkeySource(Session& monkey, Stepper& player, bool playing)
        : monkey_(monkey), player_(player), playing_(playing) {}
    End beforeFrame(runtime::Runtime& e) override {
        // Sometimes a burst of presses in one frame, often none at all.
        const int presses = monkey_.chance(playing_ ? 1 : 30) ? monkey_.rnd.range(1, 4) : 0;
        for (int p = 0; p < presses; ++p)
            monkey_.act(e);
        player_.beforeFrame(e, playing_ && monkey_.chance(70));
        return End::None; // the session's length is the monkey's to choose
    }
    std::optional<double> frameLength(runtime::Runtime&) override { return monkey_.frameTime(); }

private:
    Session& monkey_;
    Stepper& player_;
    bool playing_;
};

} // namespace

MonkeyReport runMonkey(const std::string& assetDir, uint64_t firstSeed, int sessions,
                       int framesPerSession, const std::function<bool()>& stop) {
    MonkeyReport report;
    {
        runtime::RuntimeConfig config;
        config.assetDir = assetDir;
        runtime::Runtime e(config);
        registerGameScripts(e);
        for (const char* scene : {"Main Menu", "Ludo"})
            if (report.brokenAssets.empty() && !e.loadSceneNow(scene))
                report.brokenAssets = e.fatalError();
        if (!report.brokenAssets.empty()) return report;
    }
    auto stopped = [&] { return stop && stop(); };
    for (int i = 0; i < sessions && report.problem.empty() && !stopped(); ++i) {
        const uint64_t seed = firstSeed + static_cast<uint64_t>(i);
        runtime::RuntimeConfig config;
        config.assetDir = assetDir;
        config.seed = seed;
        runtime::Runtime e(config);
        registerGameScripts(e);
        Session monkey(seed);
        // Half the sessions also play the game properly between the random presses, so
        // that matches reach their end and "play again" is pressed under fire too.
        StepperSetup setup;
        if (monkey.chance(50)) setup.autoplay = std::make_unique<Autoplay>(seed, 1000000);
        Stepper stepper(std::move(setup));
        const bool player = stepper.autoplay() != nullptr;
        e.ads().setServing(monkey.chance(80));
        e.ads().readyDelay = monkey.chance(50) ? 0.2 : 1.0;

        std::vector<std::string> lines;
        RecordChecker check;
        {
            MatchRecorder recorder(e, {seed, LUDO_VERSION, e.ads().serving(), 540, 960},
                                   [&](const std::string& line) { lines.push_back(line); });
            recorder.onLine = [&](const nlohmann::json& line) { check.add(line); };
            const engine::Subscription countLoads =
                e.afterSceneStart.subscribe([&](engine::Scene&) { ++report.scenesLoaded; });
            if (!e.loadSceneNow("Main Menu")) {
                report.problem = e.fatalError();
                break;
            }
            int frames = framesPerSession / 2 + monkey.rnd.range(0, framesPerSession);
            if (player) frames *= 16; // long enough to finish a match or two
            MonkeySource source(monkey, stepper, player);
            Loop loop(e, source);
            for (int f = 0; f < frames && !e.quitRequested() && check.problem().empty() &&
                            !stopped() && loop.step();
                 ++f) {
                ++report.frames;
                if (e.scene() == nullptr) {
                    check.add({{"op", "scene gone"}});
                    break;
                }
            }
        }
        report.operations += static_cast<long long>(lines.size());
        report.matchesCompleted += check.matchesCompleted();
        ++report.sessions;
        if (!check.problem().empty() || !e.fatalError().empty()) {
            report.problem = !check.problem().empty() ? check.problem() : e.fatalError();
            report.failedSeed = seed;
            for (auto& l : lines)
                report.failedRecord += l + "\n";
        }
    }
    return report;
}

} // namespace ludo
