/*
 * Turns text from outside into a Json document, or into a DataError that says where reading
 * stopped. ReadJsonFile loads the text and hands it to ParseJsonText, which drives the library's
 * parser with a DomBuilder; the builder fills the document event by event and stops at the depth
 * limit or the first error. What it recorded then becomes the message, with LineColumn turning a
 * byte offset into a position. JsonValuePosition goes back the other way: ValueFinder walks the
 * text beside a finished document to find where a node is written. The last two functions help
 * callers check a value and word a complaint about it.
 */
#include "engine/core/JsonReader.h"

#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace th {

namespace {

// "LINE:COLUMN" (both from 1) of the byte at `offset`.
std::string LineColumn(std::string_view text, size_t offset) {
    // An offset beyond the text, as when the input ends too early, is pulled back to just after
    // the last byte.
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // For "a\nbc" and offset 3, the line break at 1 sets lineStart to 2, so the result is "2:2".
    return std::to_string(line) + ":" + std::to_string(offset - lineStart + 1);
}

// The parser's own words without its exception tag and its own position ("[json.exception.parse_error.101]
// parse error at line 3, column 27: syntax error ..." becomes "syntax error ...").
std::string Detail(const std::string& what) {
    std::string_view s = what;
    // The tag is cut only when the text begins with it, so a "] " inside an untagged message
    // stays.
    if (size_t tag = s.find("] "); s.rfind("[json.exception.", 0) == 0 && tag != std::string_view::npos)
        s.remove_prefix(tag + 2);
    // The parser's position ends at the first ": "; without one the text is kept whole.
    if (s.rfind("parse error", 0) == 0)
        if (size_t colon = s.find(": "); colon != std::string_view::npos) s.remove_prefix(colon + 2);
    // The parser's words can quote bytes of the input, so they are escaped and cut to length
    // before they reach a message.
    return OutsideText(s);
}

// The offset of the first "[" or "{" that opens level `depth` + 1, skipping strings and comments; the
// parser gives no position when the builder below stops it for depth.
size_t FirstBracketDeeperThan(std::string_view text, int depth) {
    // Counts the brackets now open. With depth 2, "[[[" raises it to 3 at offset 2, and that
    // offset is returned.
    int level = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // A backslash also skips the byte after it, so an escaped quote does not end the
            // string and brackets inside strings are not counted.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            // Stops on the closing slash, which the loop's own ++i then passes; an unclosed
            // comment ends the scan.
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            if (++level > depth) return i;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

// Walks text the parser has accepted alongside the document made from it, to find where one of its
// nodes is written. Comments and white space are skipped; a key written twice leads to the value kept.
class ValueFinder {
public:
    // Keeps only a view and a pointer, so the text and the document must outlive the finder. The
    // target is compared by address, never dereferenced.
    ValueFinder(std::string_view text, const Json* target) : text_(text), target_(target) {}

    std::optional<size_t> Find(const Json& root) {
        // The walk starts at the root, so asking for the root itself gives its first character,
        // after any leading comments and white space.
        Value(&root, 0);
        return found_;
    }

private:
    void Skip() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                size_t end = text_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? text_.size() : end + 2;
            } else {
                return;
            }
        }
    }
    // The string at pos_, unescaped well enough to compare with the document's keys; pos_ after it.
    std::string String() {
        // Expects pos_ on the opening quote. Values that are strings go through here too, just to
        // move past them.
        std::string out;
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
            if (text_[pos_] != '\\') {
                out += text_[pos_];
                continue;
            }
            if (++pos_ >= text_.size()) break;
            switch (char e = text_[pos_]) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    // \uXXXX as UTF-8; surrogate pairs are joined.
                    auto hex = [&](size_t at) {
                        unsigned long v = 0;
                        for (size_t i = at; i < at + 4 && i < text_.size(); ++i) {
                            char h = text_[i];
                            // Lower case is tested first because in ASCII 'a' lies above 'A',
                            // which lies above the digits.
                            v = v * 16 + (h >= 'a' ? h - 'a' + 10 : h >= 'A' ? h - 'A' + 10 : h - '0');
                        }
                        return v;
                    };
                    if (pos_ + 4 >= text_.size()) return out;
                    unsigned long cp = hex(pos_ + 1);
                    // Leaves pos_ on the last hex digit; the loop's ++pos_ then moves to the next
                    // character.
                    pos_ += 4;
                    if (cp >= 0xD800 && cp < 0xDC00 && text_.compare(pos_ + 1, 2, "\\u") == 0 &&
                        pos_ + 6 < text_.size()) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (hex(pos_ + 3) - 0xDC00);
                        pos_ += 6;
                    }
                    // Document keys hold UTF-8, so the code point must be encoded the same way for
                    // the lookup to match: U+00E9 becomes the bytes C3 A9.
                    if (cp < 0x80) {
                        out += char(cp);
                    } else if (cp < 0x800) {
                        out += char(0xC0 | (cp >> 6));
                        out += char(0x80 | (cp & 0x3F));
                    } else if (cp < 0x10000) {
                        out += char(0xE0 | (cp >> 12));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    } else {
                        out += char(0xF0 | (cp >> 18));
                        out += char(0x80 | ((cp >> 12) & 0x3F));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                // An escaped quote, backslash or slash stands for itself.
                default:
                    out += e;
            }
        }
        ++pos_;
        return out;
    }
    // The value at pos_ (after white space), which is `node` when node is not null; pos_ after it.
    void Value(const Json* node, int depth) {
        Skip();
        if (found_ || pos_ >= text_.size() || depth > 1000) return;
        // Identity, not equality: in [1, 1] the two elements are told apart by address. Testing
        // before the text is looked at lets lists and objects be found at their opening bracket.
        if (node && node == target_) {
            found_ = pos_;
            return;
        }
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            for (Skip(); pos_ < text_.size() && text_[pos_] != '}' && !found_; Skip()) {
                // Commas are passed here, so each remaining turn of the loop starts at a key.
                if (text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                std::string key = text_[pos_] == '"' ? String() : std::string();
                Skip();
                if (pos_ < text_.size() && text_[pos_] == ':') ++pos_;
                // A null child means the text has no matching node; its value is still walked,
                // because pos_ has to get past it.
                const Json* child = nullptr;
                if (node && node->is_object()) {
                    auto it = node->find(key);
                    if (it != node->end()) child = &*it;
                }
                Value(child, depth + 1);
            }
            ++pos_;
        } else if (c == '[') {
            ++pos_;
            size_t index = 0;
            for (Skip(); pos_ < text_.size() && text_[pos_] != ']' && !found_; Skip()) {
                if (text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                const Json* child =
                    node && node->is_array() && index < node->size() ? &(*node)[index] : nullptr;
                // Counts values, not commas, to stay in step with the document's list.
                ++index;
                Value(child, depth + 1);
            }
            ++pos_;
        } else if (c == '"') {
            String();
        } else {
            while (pos_ < text_.size() &&
                   std::string_view(",]} \t\r\n/").find(text_[pos_]) == std::string_view::npos)
                ++pos_;
        }
    }

    std::string_view text_;
    const Json* target_;
    // The one cursor shared by Skip, String and Value; each leaves it where the next has to start.
    size_t pos_ = 0;
    // Once set, it ends every enclosing loop, so the walk unwinds without reading further.
    std::optional<size_t> found_;
};

// Builds the document from the parser's events, refusing to open a level beyond the limit and keeping
// the position and words of the first error.
class DomBuilder : public nlohmann::json_sax<Json> {
public:
    // Writes straight into the caller's root, which must outlive the builder and may be left half
    // filled when parsing fails.
    DomBuilder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    // Put returns the place of the stored value, never null, so the scalar events always let the
    // parser go on; returning false would stop it.
    bool null() override { return Put(nullptr) != nullptr; }
    bool boolean(bool v) override { return Put(v) != nullptr; }
    bool number_integer(number_integer_t v) override { return Put(v) != nullptr; }
    bool number_unsigned(number_unsigned_t v) override { return Put(v) != nullptr; }
    bool number_float(number_float_t v, const string_t&) override { return Put(v) != nullptr; }
    bool string(string_t& v) override { return Put(std::move(v)) != nullptr; }
    bool binary(binary_t&) override { return false; }  // never produced by text

    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& k) override {
        // Makes the slot now, holding null until the value arrives. A repeated key gets the same
        // slot again, so {"a": 1, "a": 2} keeps 2.
        key_ = &(*open_.back())[k];
        return true;
    }
    bool end_object() override {
        // Only the pointer is dropped; the finished container already sits in its parent.
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        // Recorded rather than thrown; ParseJsonText builds the message after the parser has
        // returned.
        errorAt_ = position;
        // out_of_range.406 is a number beyond what a double holds ("1e400").
        error_ = ex.id == 406 ? "number out of range: " + OutsideText(lastToken)
                              : "malformed JSON: " + Detail(ex.what());
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::string& error() const { return error_; }
    size_t errorAt() const { return errorAt_; }

private:
    bool Open(Json container) {
        // open_ holds the containers around the new one. With a limit of 2, "[[[" opens at sizes 0
        // and 1 and is refused at size 2; scalars never count.
        if (static_cast<int>(open_.size()) >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        // Placed before it is pushed, because Put takes the last open container as the parent.
        Json* placed = Put(std::move(container));
        open_.push_back(placed);
        return true;
    }

    // Where the value goes: the root, the end of the open list, or the open object's last key. Pointers
    // to open containers stay valid because a container only grows while it is the innermost one.
    Json* Put(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *key_ = std::move(value);
        return key_;
    }

    Json& root_;
    int maxDepth_;
    // Pointers into root_, outermost first; empty before the first container and after the last
    // one closes.
    std::vector<Json*> open_;
    // Good for one value only: a nested object moves it to its own keys, and the outer object's
    // next key event sets it again.
    Json* key_ = nullptr;
    bool tooDeep_ = false;
    std::string error_;
    size_t errorAt_ = 0;
};

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& where, const JsonLimits& limits) {
    Json root;
    DomBuilder builder(root, limits.maxDepth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, /*strict=*/true,
                             /*ignore_comments=*/true);
    } catch (const Json::exception& e) {
        throw DataError(where + ": malformed JSON: " + Detail(e.what()));
    }
    if (ok) return root;
    // Checked first, because a refusal for depth sets neither error_ nor errorAt_.
    if (builder.tooDeep())
        throw DataError(where + ":" + LineColumn(text, FirstBracketDeeperThan(text, limits.maxDepth)) +
                        ": nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    // The parser counts the characters it has read, the offending one included.
    size_t at = builder.errorAt();
    // A count of 17 means offset 16, reported as column 17. Zero is kept as it is, since
    // subtracting from it would wrap around.
    throw DataError(where + ":" + LineColumn(text, at == 0 ? 0 : at - 1) + ": " + builder.error());
}

Json ReadJsonFile(const std::filesystem::path& file, const JsonLimits& limits) {
    std::string text, why;
    if (!ReadTextFile(file, text, why, limits.maxBytes))
        throw DataError(file.string() + ": cannot be read (" + why + ")");
    // The path doubles as the start of every parse message.
    return ParseJsonText(text, file.string(), limits);
}

std::string JsonValuePosition(std::string_view text, const Json& root, const Json* value) {
    std::optional<size_t> at = ValueFinder(text, value).Find(root);
    return at ? LineColumn(text, *at) : std::string();
}

std::optional<int64_t> JsonIntegerIn(const Json& j, int64_t min, int64_t max) {
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        // A negative max is tested apart, because cast to unsigned it would turn into a huge limit
        // that lets everything through.
        if (max < 0 || u > static_cast<uint64_t>(max)) return std::nullopt;
        // The cast cannot overflow here, as u is already known to be at most max.
        return static_cast<int64_t>(u) >= min ? std::optional<int64_t>(static_cast<int64_t>(u))
                                              : std::nullopt;
    }
    // Numbers with a fraction or exponent stop here, so 3.0 is not taken as 3.
    if (!j.is_number_integer()) return std::nullopt;
    int64_t v = j.get<int64_t>();
    if (v < min || v > max) return std::nullopt;
    return v;
}

std::string JsonKindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

}  // namespace th
