#pragma once
// The installation's push token: 128 random bits as 32 lowercase hex digits, made on the first start and
// kept in the data folder as "installation-id". It names the installation to the broker (its session)
// and is the address of the installation's own topic.

#include <filesystem>
#include <string>
#include <string_view>

namespace th {

class Log;

class InstallationId {
public:
    static constexpr const char* kFileName = "installation-id";

    // The id kept in `dataDir`, or a new one written there. A file that does not hold an id is reported
    // and replaced; when the id cannot be written it is used for this run only (and reported). An empty
    // `dataDir` gives a fresh id for this run only.
    static std::string LoadOrCreate(const std::filesystem::path& dataDir, Log& log);
    // A fresh id from the system's random source.
    static std::string Make();
    static bool IsValid(std::string_view id);
};

}  // namespace th
