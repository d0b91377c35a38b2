#pragma once
// Percent-encoding for HTTP requests: of values inserted into an address or a form, and of whole
// addresses. The escapes themselves are libcurl's (curl_easy_escape). Whether an address may be fetched
// at all is the one address rule of engine/core/WebAddress.h.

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

}  // namespace th
