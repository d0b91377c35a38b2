/*
 * Checks which folder ResolveDataDirectory picks from an override, XDG_DATA_HOME and HOME, and
 * that the folder exists afterwards. Each table row runs as its own test: the variables are
 * pointed into a fresh scratch folder, the function is called, and the guards put the old
 * environment back.
 */
#include "engine/store/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "StoreTestSupport.h"

namespace th {
namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied at once, because setenv may invalidate the pointer getenv returned.
    // The name is kept only as a pointer and must outlive the guard; the callers pass literals.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// "@" stands for the scratch folder.
struct DirectoryCase {
    const char* name;
    const char* override;
    // No value means the variable is unset; an empty string means it is set but empty.
    std::optional<std::string> xdgDataHome;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
// messages.
void PrintTo(const DirectoryCase& row, std::ostream* out) {
    *out << row.name;
}

class DataDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

std::string Expand(const std::string& text, const std::filesystem::path& scratch) {
    std::string out;
    for (char c : text) out += c == '@' ? scratch.string() : std::string(1, c);
    return out;
}

TEST_P(DataDirectoryTest, ResolvesAndCreates) {
    const DirectoryCase& row = GetParam();
    // Declared before the guards, so it is destroyed after they have restored the environment.
    test::ScratchDir scratch;
    ScopedEnv home("HOME", (scratch.Path() / "home").string());
    ScopedEnv xdg("XDG_DATA_HOME", row.xdgDataHome
                                       ? std::optional<std::string>(Expand(*row.xdgDataHome, scratch.Path()))
                                       : std::nullopt);
    const auto resolved = ResolveDataDirectory(Expand(row.override, scratch.Path()));
    EXPECT_EQ(resolved, std::filesystem::path(Expand(row.expected, scratch.Path())));
    EXPECT_TRUE(std::filesystem::is_directory(resolved));
}

// An override is used as given, while the other sources get a subfolder appended. The row names
// become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sources, DataDirectoryTest,
    ::testing::Values(DirectoryCase{"OverrideWins", "@/custom/saves", "@/xdg", "@/custom/saves"},
                      DirectoryCase{"XdgDataHome", "", "@/xdg", "@/xdg/timberhaul"},
                      DirectoryCase{"EmptyXdgFallsBackToHome", "", "", "@/home/.local/share/timberhaul"},
                      DirectoryCase{"RelativeXdgIsIgnored", "", "rel/data", "@/home/.local/share/timberhaul"},
                      DirectoryCase{"NoXdgUsesHome", "", std::nullopt, "@/home/.local/share/timberhaul"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th
