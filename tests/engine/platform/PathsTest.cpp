/*
 * Checks where the program keeps its data and in which order it looks for content. The data
 * directory comes from an explicit override, then XDG_DATA_HOME, then HOME, and asking for it also
 * creates it. Each test works in a temporary folder, with environment variables changed through a
 * scope object and the static Paths settings cleared in TearDown.
 */
#include "engine_platform/Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

using namespace engine;

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied because a later setenv may invalidate the pointer getenv gave.
        // An unset variable leaves _old empty, which the destructor takes as a reason to unset it
        // again.
        if (const char* old = std::getenv(name)) _old = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // string literals.
    const char* _name;
    std::optional<std::string> _old;
};

class PathsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Paths::SetDataDirectory({});
        Paths::SetContentRoots({});
    }
    TempDir dir;
};

TEST_F(PathsTest, DataDirectoryPrefersOverrideThenXdgThenHomeAndCreatesIt) {
    const auto xdg = dir.Path() / "xdg";
    const auto home = dir.Path() / "home";
    ScopedEnv xdgEnv("XDG_DATA_HOME", xdg.c_str());
    ScopedEnv homeEnv("HOME", home.c_str());

    EXPECT_EQ(Paths::DataDirectory(), xdg / "longshot");
    EXPECT_TRUE(std::filesystem::is_directory(xdg / "longshot"));

    Paths::SetDataDirectory(dir.Path() / "custom" / "nested");
    EXPECT_EQ(Paths::DataDirectory(), dir.Path() / "custom" / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "custom" / "nested"));
    // An empty path drops the override, so the lookup falls back to the environment.
    Paths::SetDataDirectory({});

    {
        // This scope saves the outer XDG value and puts it back at its end, so such scopes can be
        // nested.
        ScopedEnv relative("XDG_DATA_HOME", "relative/dir");  // not absolute: ignored
        EXPECT_EQ(Paths::DataDirectory(), home / ".local" / "share" / "longshot");
    }
    {
        ScopedEnv unset("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Paths::DataDirectory(), home / ".local" / "share" / "longshot");
    }
}

TEST_F(PathsTest, UncreatableDataDirectoryThrowsNamingIt) {
    const auto file = dir.Path() / "a-file";
    std::ofstream(file) << "x";
    // A regular file can't have a folder inside it, so creation fails whatever the user's
    // permissions are.
    Paths::SetDataDirectory(file / "data");
    try {
        Paths::DataDirectory();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((file / "data").string()), std::string::npos) << e.what();
    }
}

TEST_F(PathsTest, ContentRootsKeepTheirOrder) {
    Paths::SetContentRoots({"/overlay", "/shipped"});
    EXPECT_EQ(Paths::ContentRoots(), (std::vector<std::filesystem::path>{"/overlay", "/shipped"}));
}

} // namespace
