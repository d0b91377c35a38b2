#pragma once
// Helpers shared by the store's tests: scratch folders, raw file access through SQLite (to check the file
// independently of PrefStore) and a child process whose output can be read line by line.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace th::test {

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Names in `dir` that start with "<fileName>.damaged-" and are not a companion ("-wal", "-shm").
std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& dir,
                                                 const std::string& fileName);

// Makes `path` (a file or a folder) unwritable, or writable again, in a way that holds for root too: the
// immutable attribute when running as root (root ignores permission bits), the write bits otherwise. False
// with the reason when this machine cannot do it (no such attribute on this file system, no capability).
bool SetUnwritable(const std::filesystem::path& path, bool unwritable, std::string& why);

// One row of the prefs table as SQLite holds it: the storage class of the value and its text form.
struct RawValue {
    std::string type;  // "integer", "text", "real", ...
    std::string text;
    bool operator==(const RawValue&) const = default;
};
// Every row of the prefs table, read through a separate SQLite connection.
std::map<std::string, RawValue> ReadRawRows(const std::filesystem::path& file);
// Runs one statement with bound text parameters on a separate connection; fails the test on error.
void ExecRaw(const std::filesystem::path& file, const std::string& sql,
             const std::vector<std::string>& texts = {});
// Result of PRAGMA integrity_check ("ok" for a sound file).
std::string IntegrityCheck(const std::filesystem::path& file);

// Holds the file's write lock through a separate connection for as long as it lives, as another copy of the
// game committing would.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    ::sqlite3* db_ = nullptr;
};

// A child process with its standard input and output on pipes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args);
    ~ChildProcess();  // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line without its newline; nothing when the child closed its output or `timeout` passed.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void WriteLine(const std::string& line);
    // Sends one command to a "prefstore_child serve" and returns its answer: the lines up to a lone ".".
    std::vector<std::string> Ask(const std::string& command,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void Kill(int signal);
    // Waits for the child to end and returns its raw wait status.
    int Wait();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

}  // namespace th::test
