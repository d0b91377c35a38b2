#pragma once
// A query string or a URL-encoded form body, read the way PHP fills $_GET and $_POST, since the game's
// requests were written for PHP scripts: pairs are split at "&", a pair's name and value at its first
// "=", "+" and "%20" are spaces, "%XX" is the byte XX (so UTF-8 letters arrive whole) and a "%" that is not
// followed by two hex digits stays as it is. A name given twice keeps its last value; a pair with an
// empty name is skipped. Names are taken as they are ("a[]" is not an array here).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace th::server {

class FormData {
public:
    // More pairs than this make the whole form malformed (PHP stops at max_input_vars, 1000 by default).
    static constexpr size_t kMaxFields = 1000;

    // nullopt, with the reason in `error`, when the text has more than kMaxFields pairs.
    static std::optional<FormData> Parse(std::string_view text, std::string& error);

    // The value of `name`, or nullptr when the form has no such field.
    const std::string* Find(std::string_view name) const;
    size_t size() const { return fields_.size(); }

private:
    std::map<std::string, std::string, std::less<>> fields_;
};

// Decodes one name or value: "+" to a space, "%XX" to its byte, anything else as it is.
std::string DecodeFormComponent(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);

}  // namespace th::server
