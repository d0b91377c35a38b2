// The timberhaul program's data folder options, run as a user would: a folder that cannot hold the saves
// stops a run that was told to use it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string output;  // standard output and standard error together
};

Result RunProgram(const std::string& args) {
    std::string cmd = std::string(TIMBERHAUL_BIN) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class DataDirTest : public testing::Test {
protected:
    DataDirTest() {
        dir = fs::path(testing::TempDir()) / ("timberhaul-datadir-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        script = dir / "script.json";
        std::ofstream(script) << R"({"steps": [{"prefs": {"Dolar": 777}}, {"load": 0}, {"frames": 2},
                                   {"expect": {"prefs.Dolar": 777}}]})";
        std::ofstream(dir / "a-file") << "not a folder";
    }
    ~DataDirTest() override { fs::remove_all(dir); }
    fs::path dir, script;
};

TEST_F(DataDirTest, SimExitsTwoNamingAFolderThatCannotHoldTheSaves) {
    struct Case {
        const char* name;
        fs::path folder;
    };
    const Case cases[] = {
        {"a file in the folder's place", dir / "a-file"},
        {"below a file", dir / "a-file" / "saves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = RunProgram("sim " + script.string() + " --data-dir " + c.folder.string());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("--data-dir \"" + c.folder.string() + "\" cannot be used"), std::string::npos)
            << r.output;
    }
    // The file was left as it was.
    std::ifstream in(dir / "a-file");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "not a folder");
}

TEST_F(DataDirTest, SimKeepsTheSavesInAUsableFolderItCreates) {
    fs::path folder = dir / "new" / "saves";
    Result r = RunProgram("sim " + script.string() + " --data-dir " + folder.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(folder / "prefs.sqlite"));
    // Nothing of the check is left behind.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".timberhaul-write-test"), std::string::npos);
}

}  // namespace
