#pragma once
// The diagnostic log: information, warning and error lines for developers, never shown to the player.
// Lines go to standard error (unless muted) and are also captured in memory so that tests and the
// scenario runner can read what was logged since they last looked.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace th {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    // `echo` sends every line to standard error as well.
    explicit Log(bool echo = true);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Info(std::string_view text);
    void Warning(std::string_view text);
    void Error(std::string_view text);
    void Write(LogLevel level, std::string_view text);

    void SetEcho(bool echo) { echo_ = echo; }

    // Lines captured since the previous call, oldest first. Thread-safe.
    std::vector<LogLine> TakeCaptured();
    // A copy of every line captured since the previous TakeCaptured, without consuming them.
    std::vector<LogLine> PeekCaptured() const;
    // True when a captured (not yet taken) line contains `needle`.
    bool Contains(std::string_view needle) const;

private:
    static constexpr size_t kMaxCaptured = 20000;
    bool echo_;
    std::shared_ptr<spdlog::logger> logger_;
    mutable std::mutex mutex_;
    std::vector<LogLine> captured_;
};

// Text from outside the game (a server's answer, a peer's message, an error text that quotes them, what
// the player typed) made fit for one log line, so that nobody outside can forge log lines or flood the
// log: control characters (NUL, tab, line breaks, DEL, the C1 range, the Unicode line and paragraph
// separators) and bytes that are not UTF-8 are written as escapes (`\n`, `\r`, `\t`, `\xNN`,
// `\uNNNN`), a backslash as `\\`, and anything beyond `limit` bytes of the result is cut, with a
// mark that says how long the text was: "... (cut: N bytes in all)". Letters of every language stay
// as they are. Log every such text through this.
inline constexpr size_t kOutsideTextLimit = 1024;
std::string OutsideText(std::string_view text, size_t limit = kOutsideTextLimit);

}  // namespace th
