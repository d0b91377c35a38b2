#pragma once
// The one rule for web addresses that the game opens or fetches: settings, OpenURL and the HTTP client
// all ask it, so that no two of them can disagree about what a safe address is.
//
// An address keeps the rule when
// - its scheme is http or https, in any case ("HTTPS://" is https), followed by "//";
// - it names a host (a name, an IPv4 address or a bracketed IPv6 address), optionally with a port from 1
//   to 65535;
// - it has no user-info part ("name:password@" before the host): that would put a password into every
//   log line and browser history, and "https://play.google.com@evil.example" reads like the store while
//   going elsewhere;
// - it holds no control characters (C0, DEL and the C1 controls U+0080 to U+009F in UTF-8; a NUL would cut
//   the address short where it is handed on as C text, a line break would start a new line in a request or
//   a log) and no backslash anywhere (browsers read "\" as "/", so "https://evil.example\@good.example"
//   would hide its real host).
// A base address, one that paths are appended to (the service settings), moreover has no query ("?...")
// and no fragment ("#..."), since an appended path would land inside them.
//
// Everything else (file://, ftp://, javascript:, a bare path, an empty setting) is refused, so that no
// scene or setting can make the game read local files, start programs or talk other protocols.

#include <string>
#include <string_view>

namespace th {

enum class AddressKind {
    Full,  // a complete address to open or fetch: path, query and fragment allowed
    Base,  // scheme, host and an optional path prefix; no query, no fragment
};

// Why `url` breaks the rule, as words that fit "refused: ..." ("it names no host"); empty when it keeps
// it. The words never repeat the address, which may carry names or keys.
std::string WebAddressProblem(std::string_view url, AddressKind kind = AddressKind::Full);

inline bool IsWebAddress(std::string_view url, AddressKind kind = AddressKind::Full) {
    return WebAddressProblem(url, kind).empty();
}

}  // namespace th
