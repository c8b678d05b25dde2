// Quoting of the program path for the file-manager entries: each entry, read
// back by the rules of its own format, gives exactly the path again. The
// readers here are written from those formats' rules, not from the quoting.
#include "settings/MenuQuoting.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// A POSIX shell's split of a simple command line into words. Anything that
// would expand, glob, redirect or end the command makes it no plain word list.
std::optional<Words> ShellWords(std::string_view line) {
    constexpr std::string_view kSpecial = "|&;<>()$`*?[]{}#~!";
    Words words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            word += line.substr(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                if (line[i] == '"')
                    break;
                if (line[i] == '$' || line[i] == '`')
                    return std::nullopt;
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos)
                    ++i;
                word += line[i];
            }
        } else if (c == '\\') {
            if (i + 1 >= line.size())
                return std::nullopt;
            word += line[++i];
            inWord = true;
        } else if (kSpecial.find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// A desktop-entry string value read from its file: \s \n \t \r \\ escapes,
// and no other use of the backslash.
std::optional<std::string> DesktopString(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        if (++i >= value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return text;
}

// The arguments of a desktop-entry Exec value (after DesktopString). An
// argument with a reserved character must be one whole double-quoted string,
// inside which '"', '`', '$' and '\' carry a backslash; field codes stay as
// they are ("%f").
std::optional<Words> DesktopExecArguments(std::string_view exec) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    Words words;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (exec[i] == '"') {
            for (++i;; ++i) {
                if (i >= exec.size())
                    return std::nullopt;
                char c = exec[i];
                if (c == '"')
                    break;
                if (c == '`' || c == '$')
                    return std::nullopt;
                if (c == '\\') {
                    if (i + 1 >= exec.size() ||
                        std::string_view("\"`$\\").find(exec[i + 1]) == std::string_view::npos)
                        return std::nullopt;
                    c = exec[++i];
                }
                word += c;
            }
            ++i;
            if (i < exec.size() && exec[i] != ' ')
                return std::nullopt;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (kReserved.find(exec[i]) != std::string_view::npos)
                    return std::nullopt;
                word += exec[i];
            }
        }
        words.push_back(word);
    }
    return words;
}

// XML character data: the five named entities and character references;
// a bare '<' or '&' is malformed.
std::optional<std::string> XmlText(std::string_view xml) {
    std::string text;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '<')
            return std::nullopt;
        if (xml[i] != '&') {
            text += xml[i];
            continue;
        }
        std::size_t semi = xml.find(';', i);
        if (semi == std::string_view::npos)
            return std::nullopt;
        std::string_view name = xml.substr(i + 1, semi - i - 1);
        if (name == "amp")
            text += '&';
        else if (name == "lt")
            text += '<';
        else if (name == "gt")
            text += '>';
        else if (name == "quot")
            text += '"';
        else if (name == "apos")
            text += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            unsigned long code =
                name[1] == 'x' ? std::strtoul(std::string(name.substr(2)).c_str(), nullptr, 16)
                               : std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10);
            if (code == 0 || code > 0x7F)
                return std::nullopt; // only ASCII is ever needed here
            text += static_cast<char>(code);
        } else {
            return std::nullopt;
        }
        i = semi;
    }
    return text;
}

bool IsUtf8(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        std::abort();
    std::string in = bytes;
    std::vector<char> out(bytes.size() * 4 + 4);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok;
}

bool HasControl(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool absolute = input.ConsumeBool();
    std::string path = (absolute ? "/" : "") + input.ConsumeRemainingBytesAsString();

    // Which paths each format may carry.
    const bool script = CanCarryInScript(path);
    const bool entry = CanCarryInEntry(path);
    Require(script == (!path.empty() && path[0] == '/' && !HasControl(path)));
    Require(entry == (script && IsUtf8(path) && path.find('%') == std::string::npos));

    // A shell word carries any bytes but NUL (the launcher script).
    if (path.find('\0') == std::string::npos)
        Require(ShellWords(ShellSingleQuote(path)) == Words{path});
    if (!entry)
        return 0;

    // KDE service menu: Exec=<desktop string of: "path" %f>.
    const std::string kde = DesktopStringValue(DesktopExecArgument(path) + " %f");
    Require(!HasControl(kde));
    const std::optional<std::string> kdeExec = DesktopString(kde);
    Require(kdeExec && DesktopExecArguments(*kdeExec) == Words{path, "%f"});

    // Nemo action: Exec=<desktop string of: 'path' %F>, split like a shell.
    const std::optional<std::string> nemoExec =
        DesktopString(DesktopStringValue(ShellSingleQuote(path) + " %F"));
    Require(nemoExec && ShellWords(*nemoExec) == Words{path, "%F"});

    // Thunar: <command> holds 'path' %f as XML text, split like a shell.
    const std::string xml = XmlEscape(ShellSingleQuote(path) + " %f");
    Require(xml.find_first_of("<>\"'") == std::string::npos);
    const std::optional<std::string> thunar = XmlText(xml);
    Require(thunar && ShellWords(*thunar) == Words{path, "%f"});
    return 0;
}
