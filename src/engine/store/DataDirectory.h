#pragma once
// Where the game keeps its saves on this machine.

#include <filesystem>
#include <string>

namespace th {

// `override` when it is not empty (the --data-dir option), else $XDG_DATA_HOME/timberhaul when that variable
// holds an absolute path (relative ones are ignored, as the XDG base directory rules say), else
// $HOME/.local/share/timberhaul (the account's home from the password database when HOME is unset).
// Creates the directory and its parents. A directory that cannot be created is still returned: opening the
// store inside it then fails and is logged with the path, which tells the player more than a failure here.
std::filesystem::path ResolveDataDirectory(const std::filesystem::path& override);

// Whether `directory` can be the data folder: it is a folder (ResolveDataDirectory has made it when it
// could). On false `why` says what is wrong, for a message that names the folder. Tools that were told
// where to keep their data use it to stop instead of silently running in memory. A folder that cannot be
// written (read-only, full) still is one: the store loads what it holds and says that it cannot save.
bool DataDirectoryUsable(const std::filesystem::path& directory, std::string& why);

}  // namespace th
