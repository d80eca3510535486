// How the window starts: what it arranges around SDL's start leaves the process as it was.
#include "window_fixture.h"

#include <optional>

namespace sdl::test {
namespace {

// Sets an environment variable (or removes it) for a scope, then puts the old value back.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvSetting() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SdlWindowStart, TheSessionBusAddressIsAsItWasOnceTheWindowIsOpen) {
    // A PATH with no dbus-launch on it, and no runtime folder: no bus can be found, and SDL
    // is told so only while its video starts.
    const EnvSetting path("PATH", "/nonexistent-ludo-bin");
    const EnvSetting runtimeDir("XDG_RUNTIME_DIR", nullptr);
    for (const char* address :
         {static_cast<const char*>(nullptr), "", "unix:path=/nonexistent-bus"}) {
        SCOPED_TRACE(address ? address : "(unset)");
        const EnvSetting bus("DBUS_SESSION_BUS_ADDRESS", address);
        Screen s;
        s.open(json::array({camera("#204060"),
                            object("Box", 0, 0, json::array({rect(200, 200, "#f0c000")}))}),
               540, 960);
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, address);
        } else {
            EXPECT_EQ(now, nullptr) << now;
        }
        const Image img = s.frame();
        EXPECT_TRUE(near(s.pixel(img, 0, 0), rgb("#f0c000"))) << describe(s.pixel(img, 0, 0));
    }
}

} // namespace
} // namespace sdl::test
