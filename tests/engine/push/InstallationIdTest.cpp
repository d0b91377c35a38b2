#include "engine/push/InstallationId.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using th::InstallationId;

class InstallationIdTest : public testing::Test {
protected:
    InstallationIdTest() {
        std::string pattern = (fs::temp_directory_path() / "timberhaul-id-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir = pattern;
    }
    ~InstallationIdTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    th::Log log{false};
};

TEST_F(InstallationIdTest, IsMadeOnceAndKept) {
    std::string first = InstallationId::LoadOrCreate(dir, log);
    EXPECT_TRUE(InstallationId::IsValid(first)) << first;
    EXPECT_EQ(InstallationId::LoadOrCreate(dir, log), first);
    EXPECT_TRUE(log.PeekCaptured().empty());
    EXPECT_FALSE(fs::exists(dir / "installation-id.new"));
}

TEST_F(InstallationIdTest, DiffersBetweenInstallations) {
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) ids.insert(InstallationId::Make());
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_NE(InstallationId::LoadOrCreate({}, log), InstallationId::LoadOrCreate({}, log));
}

TEST_F(InstallationIdTest, AFileThatHoldsNoIdIsReportedAndReplaced) {
    for (const std::string& junk : std::vector<std::string>{"", "0123", "0123456789abcdef0123456789ABCDEF",
                                                            std::string(32, 'g'), "\xFF\xFE"}) {
        std::ofstream(dir / InstallationId::kFileName, std::ios::binary | std::ios::trunc) << junk;
        log.TakeCaptured();
        std::string id = InstallationId::LoadOrCreate(dir, log);
        EXPECT_TRUE(InstallationId::IsValid(id));
        auto lines = log.PeekCaptured();
        ASSERT_EQ(lines.size(), 1u) << junk;
        EXPECT_EQ(lines[0].level, th::LogLevel::Warning);
        EXPECT_NE(lines[0].text.find("installation-id"), std::string::npos);
        EXPECT_EQ(InstallationId::LoadOrCreate(dir, log), id);
    }
}

TEST_F(InstallationIdTest, AnUnwritableFolderGivesAnIdForThisRun) {
    std::string id = InstallationId::LoadOrCreate(dir / "no" / "such" / "folder", log);
    EXPECT_TRUE(InstallationId::IsValid(id));
    auto lines = log.PeekCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("this run only"), std::string::npos) << lines[0].text;
}

}  // namespace
