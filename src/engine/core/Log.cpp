#include "engine/core/Log.h"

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
        std::lock_guard lock(mutex_);
        // A long windowed session nobody reads from must not grow without bound.
        if (captured_.size() >= kMaxCaptured)
            captured_.erase(captured_.begin(), captured_.begin() + kMaxCaptured / 2);
        captured_.push_back({level, std::string(text)});
    }
    if (!echo_) return;
    switch (level) {
        case LogLevel::Info:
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

}  // namespace th
