#pragma once
// Running the real signing tools from the tests: gpg, signify-openbsd and
// minisign make the keys and signatures the checks are tried on.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace signature_tools {

// A shell command's exit status, its output thrown away.
inline int Sh(const std::string& command) {
    const int status = std::system(("( " + command + " ) >/dev/null 2>&1 </dev/null").c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

// A command's standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(("( " + command + " ) 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

inline bool Has(const std::string& tool) {
    return Sh("command -v " + tool) == 0;
}

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two lists shaped as the publishers write them.
inline const std::string kList = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08 "
                                 " debian-12.5.0-amd64-netinst.iso\n"
                                 "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752 "
                                 " debian-12.5.0-amd64-DVD-1.iso\n";
inline const std::string kOtherList =
    "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb  other.iso\n";

// The list with one digit changed.
inline std::string Tampered(std::string list) {
    list[3] = list[3] == '0' ? '1' : '0';
    return list;
}

} // namespace signature_tools
