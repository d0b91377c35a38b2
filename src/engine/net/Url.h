#pragma once
// Address helpers for HTTP requests: percent-encoding of inserted values and whole addresses, and the
// check that keeps every fetch on http:// or https://.

#include <string>
#include <string_view>

namespace th {

// Percent-encodes a value for a query string or a form field: RFC 3986's unreserved characters
// (A-Z a-z 0-9 - . _ ~) are kept, every other byte becomes %XX with uppercase hex, so UTF-8 letters
// become one %XX per byte. A space becomes "%20", never "+", so "+" stays free for fixed text.
std::string UrlEncode(std::string_view s);

// Makes a whole address sendable without changing its structure: characters that may stand in a URI
// (unreserved, the delimiters ":/?#[]@!$&'()*+,;=" and existing %XX escapes) are kept, every other byte
// (non-ASCII letters, spaces, controls, a lone "%") becomes %XX. Values already passed through
// UrlEncode are left as they are, so encoding twice changes nothing.
std::string EncodeUri(std::string_view url);

// True for an http:// or https:// address (scheme in any case) with a non-empty host. Everything else
// (file://, ftp://, a bare path, an empty setting) is refused, so that no setting can make the game read
// local files or talk other protocols.
bool IsSafeHttpUrl(std::string_view url);

}  // namespace th
