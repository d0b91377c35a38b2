#pragma once
// Reading a whole text file that comes from outside the game (settings, scene files, templates, scripts)
// without letting the file decide what happens: only a regular file is read (a folder, a pipe or a device
// in its place is refused at once instead of failing mid-read or blocking), a file larger than the bound
// is refused before it is read, and every failure comes back as words with the system's reason instead of
// an exception from the stream library.

#include <cstddef>
#include <filesystem>
#include <string>

namespace th {

// 16 MiB: well above any scene file, settings file or script the game has.
inline constexpr size_t kMaxTextFileBytes = size_t{16} << 20;

// The content of `file` in `text`, true on success. On false `why` says what is wrong ("it is a folder",
// "it is larger than 16777216 bytes", "Permission denied"...), for a message that also names the file.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& why,
                  size_t maxBytes = kMaxTextFileBytes);

}  // namespace th
