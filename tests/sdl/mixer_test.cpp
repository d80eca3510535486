// Our mixer on SDL's dummy audio driver.
#include "platform/audio/audio.h"
#include "platform/engine/log.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/wav.h"
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

const std::string kSounds = std::string(LUDO_SOURCE_ASSETS) + "/sounds/";

std::unique_ptr<sdl::SdlMixer> openDummy(engine::Log& log) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return sdl::SdlMixer::open(log);
}

TEST(SdlMixer, LoadsClipsAndTellsMissingOnesApart) {
    engine::Log log;
    engine::LogCapture lines(log);
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer) << (lines.lines.empty() ? "" : lines.lines[0]);
    const int button = mixer->load(kSounds + "button.wav");
    const int dice = mixer->load(kSounds + "dice.wav");
    EXPECT_GE(button, 0);
    EXPECT_GE(dice, 0);
    EXPECT_NE(button, dice);
    EXPECT_EQ(mixer->load(kSounds + "no_such_sound.wav"), -1);
    EXPECT_FALSE(mixer->lastError().empty());
    EXPECT_TRUE(lines.lines.empty()) << "the engine names the clip; the mixer adds no line";
}

// What a damaged or misplaced sound file can be; each gives a silent clip (and, under the
// leak check, leaves nothing behind).
TEST(SdlMixer, ADamagedSoundFileIsASilentClip) {
    engine::Log log;
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer);
    // Named by the process: the sanitizer suite may run beside this one.
    const std::string dir = ::testing::TempDir() + "ludo-" + std::to_string(::getpid());
    const std::string text = dir + "-mixer-text.wav", tag = dir + "-mixer-id3.wav";
    std::FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("these are words, not sound\n", f);
    std::fclose(f);
    f = std::fopen(tag.c_str(), "w");
    std::fputs("ID3 and nothing after it", f);
    std::fclose(f);
    for (const std::string& path : {text, tag, dir, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(mixer->load(path), -1);
        EXPECT_FALSE(mixer->lastError().empty());
    }
}

// A PCM WAV file of `frames` silent frames; `claimed` overrides the data chunk's length,
// `align` the bytes per frame the header gives.
std::string pcmWav(uint32_t rate, uint16_t channels, uint32_t frames, int64_t claimed = -1,
                   uint16_t bits = 8, int align = -1) {
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    auto u32 = [&](uint32_t v) { return u16(uint16_t(v & 0xffff)) + u16(uint16_t(v >> 16)); };
    const uint16_t frameBytes = uint16_t(channels * bits / 8);
    const uint32_t bytes = frames * frameBytes;
    const std::string data(bytes, bits == 8 ? '\x80' : '\0');
    std::string body = "WAVEfmt " + u32(16) + u16(1) + u16(channels) + u32(rate) +
                       u32(rate * frameBytes) + u16(align < 0 ? frameBytes : uint16_t(align)) +
                       u16(bits) + "data" + u32(claimed < 0 ? bytes : uint32_t(claimed)) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

// The sample rate decides how large a clip becomes once converted: a rate no sound has, or
// a chunk longer than the file, is refused before anything that size is allocated.
TEST(SdlMixer, AWavIsRefusedBeforeItsConversionCouldOutgrowMemory) {
    engine::Log log;
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;   // nullptr: it loads
        double seconds = 0; // how long it plays once converted (0: not checked)
    };
    const std::vector<Case> cases = {
        {"1 Hz", pcmWav(1, 1, 10000), "sample rate is 1 Hz"},
        {"999 Hz", pcmWav(999, 2, 100), "sample rate is 999 Hz"},
        {"4 MHz", pcmWav(4000000, 1, 100), "sample rate is 4000000 Hz"},
        {"a data chunk claiming 4 GB", pcmWav(8000, 1, 100, 0xfffffff0), "cut short"},
        {"a minute at 1 kHz", pcmWav(1000, 1, 60000), nullptr, 60},
        {"8 kHz stereo", pcmWav(8000, 2, 8000), nullptr, 1},
        {"three channels, seven frames", pcmWav(44100, 3, 7), nullptr, 7 / 44100.0},
        // Blocks of two bytes for three 16-bit channels, 100 bytes of them: an odd count.
        {"a block smaller than a frame", pcmWav(44100, 3, 17, 100, 16, 2), nullptr},
        {"six channels at 11025 Hz", pcmWav(11025, 6, 1001), nullptr, 1001 / 11025.0},
    };
    const std::string path =
        ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-mixer-rate.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        std::fclose(f);
        const int clip = mixer->load(path);
        if (c.says) {
            EXPECT_EQ(clip, -1);
            EXPECT_NE(mixer->lastError().find(c.says), std::string::npos) << mixer->lastError();
        } else {
            EXPECT_GE(clip, 0) << mixer->lastError();
            // Whole frames (with two channels an odd sample out would swap the sides of a
            // loop), as long as the file plays.
            std::vector<int16_t> samples;
            EXPECT_EQ(sdl::decodeWav(c.bytes.data(), c.bytes.size(), samples), "");
            EXPECT_EQ(samples.size() % sdl::kMixChannels, 0u) << samples.size();
            if (c.seconds > 0) {
                const double want = c.seconds * sdl::kMixRate * sdl::kMixChannels;
                EXPECT_NEAR(static_cast<double>(samples.size()), want, 0.01 * want + 16);
            }
        }
    }
    std::remove(path.c_str());
}

// The game's sounds are stored compressed (MS ADPCM, the die's as PCM): each decodes to a
// sensible length, with the peak tools/gen_sounds.py gives every sound (-3 dBFS). A file the
// reader misread (nibbles swapped, a wrong predictor) would be noise far off that peak.
TEST(SdlMixer, TheGamesSoundsDecodeToTheirLevel) {
    const int peak = static_cast<int>(32767 * std::pow(10.0, -3.0 / 20));
    for (const char* name : {"button", "dice", "dismissal", "player", "safe_house", "win"}) {
        SCOPED_TRACE(name);
        std::FILE* f = std::fopen((kSounds + name + ".wav").c_str(), "rb");
        ASSERT_TRUE(f);
        std::string bytes(1 << 20, '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        std::vector<int16_t> samples;
        ASSERT_EQ(sdl::decodeWav(bytes.data(), bytes.size(), samples), "");
        EXPECT_GT(samples.size(), 0.05 * sdl::kMixRate * sdl::kMixChannels);
        int top = 0;
        for (const int16_t s : samples)
            top = std::max(top, std::abs(static_cast<int>(s)));
        EXPECT_NEAR(top, peak, peak / 20) << "peak " << top;
    }
}

TEST(SdlMixer, ASourcePlayingAgainRestartsItsVoiceAndOthersMix) {
    engine::Log log;
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer);
    audio::AudioClip button{"button", mixer->load(kSounds + "button.wav")};
    audio::AudioClip dice{"dice", mixer->load(kSounds + "dice.wav")};
    ASSERT_GE(button.handle, 0);
    // Looping, so nothing ends while the test looks.
    mixer->play(button, 1, 1.0f, true);
    EXPECT_EQ(mixer->playing(), 1);
    mixer->play(button, 1, 0.5f, true);
    EXPECT_EQ(mixer->playing(), 1) << "the same source restarts its sound";
    mixer->play(dice, 2, 0.8f, true);
    mixer->play(button, 3, 0.8f, true);
    EXPECT_EQ(mixer->playing(), 3);
    // A clip that failed to load plays nothing.
    mixer->play(audio::AudioClip{"missing", -1}, 4, 1.0f, true);
    EXPECT_EQ(mixer->playing(), 3);
}

TEST(SdlMixer, TheDeviceClosesAfterASilenceAndTheNextSoundOpensIt) {
    engine::Log log;
    engine::LogCapture lines(log);
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer);
    audio::AudioClip button{"button", mixer->load(kSounds + "button.wav")};
    audio::AudioClip dice{"dice", mixer->load(kSounds + "dice.wav")};
    ASSERT_GE(dice.handle, 0);
    mixer->play(button, 1, 1.0f, false);
    ASSERT_EQ(mixer->playing(), 1);
    mixer->update(0);
    mixer->update(100);
    EXPECT_TRUE(mixer->deviceOpen()) << "never while a sound plays";
    // The dummy driver plays in real time: wait for the click to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer->playing() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(mixer->playing(), 0);

    const double linger = sdl::SdlMixer::kLingerSeconds;
    mixer->update(200);
    mixer->update(200 + 0.9 * linger);
    EXPECT_TRUE(mixer->deviceOpen()) << "a short silence keeps the device";
    mixer->update(200 + linger);
    EXPECT_FALSE(mixer->deviceOpen());
    mixer->update(300);
    EXPECT_FALSE(mixer->deviceOpen());

    // The clips loaded before stay usable: the next play opens the device and sounds.
    mixer->play(dice, 2, 1.0f, true);
    EXPECT_TRUE(mixer->deviceOpen());
    EXPECT_EQ(mixer->playing(), 1);
    mixer->play(button, 3, 1.0f, true);
    EXPECT_EQ(mixer->playing(), 2);
    EXPECT_TRUE(lines.lines.empty()) << lines.lines[0];
}

TEST(SdlMixer, AClipLoadsWhileTheDeviceIsClosed) {
    engine::Log log;
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer);
    mixer->update(0);
    mixer->update(sdl::SdlMixer::kLingerSeconds);
    ASSERT_FALSE(mixer->deviceOpen());
    audio::AudioClip win{"win", mixer->load(kSounds + "win.wav")};
    ASSERT_GE(win.handle, 0);
    mixer->play(win, 1, 1.0f, true);
    EXPECT_EQ(mixer->playing(), 1);
}

TEST(SdlMixer, TheEngineLogsOneLineForAMissingClip) {
    engine::Log log;
    auto mixer = openDummy(log);
    ASSERT_TRUE(mixer);
    runtime::RuntimeConfig config;
    config.assetDir = LUDO_SOURCE_ASSETS;
    config.mixer = mixer.get();
    runtime::Runtime e(config);
    engine::LogCapture lines(e.log());
    EXPECT_GE(e.clip("button")->handle, 0);
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_EQ(e.clip("no_such_sound")->handle, -1);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].find("no_such_sound.wav"), std::string::npos) << lines.lines[0];
}

TEST(SdlMixer, NoAudioDeviceGivesNullAfterOneLine) {
    engine::Log log;
    engine::LogCapture lines(log);
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    auto mixer = sdl::SdlMixer::open(log);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(mixer);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].find("runs silently"), std::string::npos) << lines.lines[0];
    // And the device comes back once there is one.
    EXPECT_TRUE(openDummy(log));
}

} // namespace
