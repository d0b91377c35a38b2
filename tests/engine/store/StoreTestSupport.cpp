/*
 * Lets the store's tests prepare, damage and inspect files without going through the store. The
 * SQLite helpers open a connection per call, run one statement and close it again, so they hold no
 * lock between calls; WriteLock instead keeps its transaction open from constructor to destructor.
 * ChildProcess talks to a program over two pipes: WriteLine sends a command, ReadLine cuts the
 * incoming bytes into lines and keeps the rest for the next call, and Ask joins the two into one
 * exchange.
 */
#include "StoreTestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace th::test {

ScratchDir::ScratchDir() {
    // The process id separates test programs running at the same time, and the counter separates
    // the folders within one program.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("timberhaul-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a run that was killed may have left a folder of the same name
    // behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error_code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, just as an empty file does.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& dir,
                                                 const std::string& fileName) {
    std::vector<std::filesystem::path> found;
    const std::string prefix = fileName + ".damaged-";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The results come in directory order, which is unspecified.
        if (name.rfind(prefix, 0) != 0) continue;
        if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
        found.push_back(entry.path());
    }
    return found;
}

// Undo this before the ScratchDir goes away: not even root can delete an immutable file, and the
// folder's destructor ignores the error.
bool SetUnwritable(const std::filesystem::path& path, bool unwritable, std::string& why) {
    if (geteuid() != 0) {
        const bool folder = std::filesystem::is_directory(path);
        // A folder keeps its execute bits, so files inside can still be reached while creating,
        // renaming and deleting them is refused.
        const mode_t mode = unwritable ? (folder ? 0555 : 0444) : (folder ? 0755 : 0644);
        if (chmod(path.c_str(), mode) == 0) return true;
        why = std::string("chmod: ") + std::strerror(errno);
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("open: ") + std::strerror(errno);
        return false;
    }
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes and the file's other
    // attributes stay.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The reason is built before close, which may overwrite errno.
    if (!ok) why = std::string("the immutable attribute cannot be set here (") + std::strerror(errno) + ")";
    close(fd);
    return ok;
}

namespace {

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const std::filesystem::path& file) {
        // Without SQLITE_OPEN_CREATE a missing file is a failure and not a new, empty database.
        // SQLite normally hands back a handle even when opening fails, which is why the message
        // can be read from it and the destructor closes it.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close_v2(db); }
};

std::string Text(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its byte count, because the fetch may convert the value and so
    // change the count. Using the count keeps NUL bytes inside the text; an SQL NULL becomes "".
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
}

}  // namespace

std::map<std::string, RawValue> ReadRawRows(const std::filesystem::path& file) {
    Connection connection(file);
    std::map<std::string, RawValue> rows;
    sqlite3_stmt* stmt = nullptr;
    // SQLite's typeof sees the value as stored, before it is turned into text here: the integer 5
    // gives {"integer", "5"}.
    if (sqlite3_prepare_v2(connection.db, "SELECT key, typeof(value), value FROM prefs", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << file << ": " << sqlite3_errmsg(connection.db);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) rows[Text(stmt, 0)] = RawValue{Text(stmt, 1), Text(stmt, 2)};
    sqlite3_finalize(stmt);
    return rows;
}

void ExecRaw(const std::filesystem::path& file, const std::string& sql,
             const std::vector<std::string>& texts) {
    Connection connection(file);
    sqlite3_stmt* stmt = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(sqlite3_prepare_v2(connection.db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection.db);
    // SQLite numbers parameters from 1, so texts[0] is bound to the first one.
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text64(stmt, static_cast<int>(i + 1), texts[i].data(), texts[i].size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    // The first step must finish the statement, so one that returns a row counts as a failure.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(connection.db);
    sqlite3_finalize(stmt);
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    Connection connection(file);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection.db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(connection.db);
    std::string result;
    int code;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) result += (result.empty() ? "" : "\n") + Text(stmt, 0);
    // An error that cuts the check short is appended, so a result of exactly "ok" means the check
    // also ran to its end.
    if (code != SQLITE_DONE)
        result += std::string(result.empty() ? "" : "\n") + sqlite3_errmsg(connection.db);
    sqlite3_finalize(stmt);
    return result;
}

WriteLock::WriteLock(const std::filesystem::path& file) {
    // BEGIN IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write. No
    // busy timeout is set, so a lock already held elsewhere fails the test at once.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot lock " << file << ": " << sqlite3_errmsg(db_);
}

WriteLock::~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

ChildProcess::ChildProcess(const std::vector<std::string>& args) {
    int outEnds[2], inEnds[2];
    // Close-on-exec keeps these descriptors out of the started programs. The copies that dup2
    // makes on standard input and output do not carry the flag and stay open in the child.
    if (pipe2(outEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(inEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, inEnds[0], STDIN_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so args[0] must be a path to the program.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this write end open, ReadLine would not see the end of the output after
    // the child exits.
    close(outEnds[1]);
    close(inEnds[0]);
    out_ = outEnds[0];
    in_ = inEnds[1];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
}

void ChildProcess::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    // A pipe may accept only part of the text, so the loop continues from the first unsent byte.
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = write(in_, text.data() + done, text.size() - done);
        if (wrote <= 0) return;  // the child has gone; its output says why
        done += static_cast<size_t>(wrote);
    }
}

std::vector<std::string> ChildProcess::Ask(const std::string& command, std::chrono::milliseconds timeout) {
    WriteLine(command);
    std::vector<std::string> lines;
    // The timeout applies to each line and not to the whole answer, so a long answer may take
    // longer in total.
    while (auto line = ReadLine(timeout)) {
        if (*line == ".") return lines;
        lines.push_back(*line);
    }
    ADD_FAILURE() << "no answer to '" << command << "'; got " << lines.size() << " lines";
    return lines;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Buffered lines are served first: one read may bring several, and poll would not report
        // bytes already taken from the pipe.
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd watch{out_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check above decides
        // whether to give up.
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(out_, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(got));
    }
}

void ChildProcess::Kill(int signal) {
    // After Wait the id is -1, and kill with -1 would signal every process this user may signal.
    if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Wait() {
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    // Forgetting the id stops a second wait or kill from reaching an unrelated process that got
    // the same number. A later call returns 0.
    pid_ = -1;
    return status;
}

}  // namespace th::test
