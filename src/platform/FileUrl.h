#pragma once
#include <optional>
#include <string>
#include <string_view>

// The local path a file URL names, as path bytes (every %XX decoded), or
// nothing when it names no file on this machine. Local are "file:///path",
// "file://localhost/path" (the host name in any case) and "file:/path"; a URL
// of any other host, a relative one ("file:a"), one with a query or fragment,
// a malformed escape or an escaped NUL is refused. The scheme's case does not
// matter.
std::optional<std::string> LocalPathOfFileUrl(std::string_view url);
