#pragma once
// The one reader of the JSON files that come from outside: the build table, scene files, templates,
// settings and scenario scripts. Comments (// and /* */) are allowed. A file that cannot be used is
// reported as a DataError whose message starts with where:
//
//     assets/scenes/mission1.json: cannot be read (it is a folder, not a file)
//     assets/scenes/mission1.json:12:7: malformed JSON: syntax error while parsing object - ...
//     settings.json:1:17: number out of range: 1e400
//     script.json:1:257: nested deeper than 256 levels
//     big.json: cannot be read (it is larger than 16777216 bytes)
//
// LINE and COLUMN count from 1; the column counts bytes, and points at the character the reader stopped
// on. What a reader accepts is therefore bounded before any code walks it: every number is finite, and
// no document nests deeper than `maxDepth`, so the recursive walks of scene building, comparisons and
// dumps cannot overflow the stack.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/TextFile.h"

namespace th {

using Json = nlohmann::json;

// A bad value from outside (scene file, template, script, settings). The message names what is wrong;
// callers add where (file, entity, component, field).
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JsonLimits {
    // Lists and objects inside each other. A scene entity costs three levels ({"children": [{...}]}),
    // so 256 leaves room for the 64 entity levels scene files may nest.
    int maxDepth = 256;
    // Larger files are refused before they are read into memory; real scenes are about 100 KB. Only
    // regular files are read (engine/core/TextFile.h).
    size_t maxBytes = kMaxTextFileBytes;
};

// Reads and parses `file`. Throws DataError as above.
Json ReadJsonFile(const std::filesystem::path& file, const JsonLimits& limits = {});
// Parses text already in memory; `where` names it in messages (usually a file name).
Json ParseJsonText(std::string_view text, const std::string& where, const JsonLimits& limits = {});

// Where `value`, a node of `root` (the document parsed from `text`), is written in `text`: "LINE:COLUMN"
// of its first character, for messages about a value that was read well but is wrong ("file:12:9:
// field 'count': ..."). Empty when `value` is not a node of `root`. Walks the text, so call it for a
// message, not on every read.
std::string JsonValuePosition(std::string_view text, const Json& root, const Json* value);

// The value of `j` when it is an integer from `min` to `max`; nullopt for anything else. An unsigned
// integer above the signed range (18446744073709551615) is out of range, never read back as -1.
std::optional<int64_t> JsonIntegerIn(const Json& j, int64_t min, int64_t max);

// The one wording for the kind of a value in messages ("expected a string, got an integer"): "null",
// "a boolean", "an integer", "a number" (with a fraction or exponent), "a string", "a list", "an object".
std::string JsonKindName(const Json& j);

}  // namespace th
