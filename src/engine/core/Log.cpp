/*
 * Keeps log lines in a bounded in-memory list and, when echo is on, also prints them through
 * spdlog. Info, Warning and Error all pass through Write, and one mutex guards the captured list
 * for writers and readers alike. OutsideText is separate: it escapes and shortens foreign text
 * before a caller puts it into a line, and Write does not apply it by itself.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace th {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

Log::Log(bool echo) : echo_(echo) {
    // A private logger, not spdlog's registry: every Engine owns its own log.
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    logger_ = std::make_shared<spdlog::logger>("timberhaul", sink);
    logger_->set_pattern("[%l] %v");
    logger_->set_level(spdlog::level::info);
}

Log::~Log() = default;

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    {
        // Held only while capturing, so slow output does not keep readers waiting.
        std::lock_guard lock(mutex_);
        // A long windowed session nobody reads from must not grow without bound.
        if (captured_.size() >= kMaxCaptured)
            captured_.erase(captured_.begin(), captured_.begin() + kMaxCaptured / 2);
        // At 20000 lines the oldest 10000 go first, so the list then holds 10001. Dropping half at
        // once keeps the costly shift rare.
        captured_.push_back({level, std::string(text)});
    }
    if (!echo_) return;
    switch (level) {
        case LogLevel::Info:
            // The text is passed as an argument, not as the format, so braces in it are printed as
            // they are.
            logger_->info("{}", text);
            break;
        case LogLevel::Warning:
            logger_->warn("{}", text);
            break;
        case LogLevel::Error:
            logger_->error("{}", text);
            break;
    }
}

std::vector<LogLine> Log::TakeCaptured() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    // The swap hands over the lines without copying them and leaves the list empty.
    out.swap(captured_);
    return out;
}

std::vector<LogLine> Log::PeekCaptured() const {
    std::lock_guard lock(mutex_);
    return captured_;
}

bool Log::Contains(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : captured_)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 when the bytes there are not one (overlong forms,
// surrogates and code points beyond U+10FFFF included).
size_t Utf8Length(std::string_view s, size_t i, uint32_t& code) {
    // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and fail
    // every range test below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    size_t n = 0;
    uint32_t min = 0;
    // C0 and C1 are left out because they could only start overlong forms. `min` is the smallest
    // code point that needs n bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, code = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, code = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, code = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

void AppendHex(std::string& out, const char* prefix, uint32_t value, int digits) {
    static const char* const kHex = "0123456789ABCDEF";
    out += prefix;
    // Highest digit first, with leading zeros: 0x85 in 4 digits is "0085".
    for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
}

}  // namespace

std::string OutsideText(std::string_view text, size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit) + 16);
    size_t i = 0;
    while (i < text.size()) {
        // One input character, escaped as needed; it goes in whole or not at all.
        std::string piece;
        const auto c = static_cast<unsigned char>(text[i]);
        size_t used = 1;
        if (c == '\\') {
            piece = "\\\\";
        } else if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(piece, "\\x", c, 2);
        } else if (c < 0x80) {
            piece = static_cast<char>(c);
        } else {
            uint32_t code = 0;
            used = Utf8Length(text, i, code);
            if (used == 0) {
                // Only the one bad byte is escaped; reading resumes at the next, which may start a
                // valid sequence.
                used = 1;
                AppendHex(piece, "\\x", c, 2);
            } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
                AppendHex(piece, "\\u", code, 4);
            } else {
                piece.assign(text.substr(i, used));
            }
        }
        // The limit applies to the escaped text, and the mark is added on top of it. The mark
        // gives the length of the input before escaping.
        if (out.size() + piece.size() > limit) {
            out += "... (cut: " + std::to_string(text.size()) + " bytes in all)";
            return out;
        }
        out += piece;
        i += used;
    }
    return out;
}

}  // namespace th
