// The timberhaul program's data folder options, run as a user would: a folder that is none stops a run that
// was told to use it, a folder that cannot be written is played from, a folder in use by another copy of
// the game is refused.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// Makes `folder` unwritable in a way that holds for root too (the immutable attribute; the write bits for
// anyone else), or writable again. False where this machine cannot.
bool SetUnwritable(const fs::path& folder, bool unwritable) {
    if (geteuid() != 0) return chmod(folder.c_str(), unwritable ? 0555 : 0755) == 0;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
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

// The first copy holds the folder (an advisory lock on it); a second is refused before it reads or writes
// anything, a window included, and may start once the first has gone.
TEST_F(DataDirTest, ASecondCopyOnTheSameFolderIsRefused) {
    const fs::path folder = dir / "saves";
    fs::create_directories(folder);
    const int running = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(running, LOCK_EX | LOCK_NB), 0);
    for (const std::string& verb : {"sim " + script.string(), std::string("play")}) {
        SCOPED_TRACE(verb);
        Result r = RunProgram(verb + " --data-dir " + folder.string());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("the data folder \"" + folder.string() +
                                "\" is in use: another copy of the game is already using it"),
                  std::string::npos)
            << r.output;
    }
    EXPECT_TRUE(fs::is_empty(folder));
    close(running);
    Result r = RunProgram("sim " + script.string() + " --data-dir " + folder.string());
    EXPECT_EQ(r.status, 0) << r.output;
}

// A folder that cannot be written is not a damaged save: the run reads what it holds, says that it cannot
// save, plays on, and leaves the file as it was.
TEST_F(DataDirTest, AFolderThatCannotBeWrittenIsPlayedFromAndLeftAsItIs) {
    const fs::path folder = dir / "saves";
    ASSERT_EQ(RunProgram("sim " + script.string() + " --data-dir " + folder.string()).status, 0);
    if (!SetUnwritable(folder, true)) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    const fs::path spend = dir / "spend.json";
    std::ofstream(spend) << R"({"steps": [{"expect": {"prefs.Dolar": 777}}, {"prefs": {"Dolar": 5}},
                               {"load": 0}, {"frames": 2}, {"expect": {"prefs.Dolar": 5}}]})";
    Result r = RunProgram("sim " + spend.string() + " --data-dir " + folder.string());
    EXPECT_TRUE(SetUnwritable(folder, false));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("cannot save preferences to '" + (folder / "prefs.sqlite").string() + "'"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("damaged"), std::string::npos) << r.output;
    const fs::path look = dir / "look.json";
    std::ofstream(look) << R"({"steps": [{"expect": {"prefs.Dolar": 777}}]})";
    r = RunProgram("sim " + look.string() + " --data-dir " + folder.string());
    EXPECT_EQ(r.status, 0) << r.output;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
}

}  // namespace
