#include "settings/mod_Reg.h"
#include "workflow/ChecksumListFormat.h"

#include "support/FileContents.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Must match the written text exactly: the tests look for it as a "# " line in scripts and key
// files, and one test cuts it out of uca.xml as an XML comment.
const std::string kMarker =
    "Written by Quorbix; removed when the context-menu entry is turned off.";

// Creates missing parent folders and replaces old contents. The mode is set by a separate chmod
// because the umask would trim it at creation and an existing file would keep its old one.
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

// Gives 0 when the path cannot be read. The mask drops the file type bits, so the result compares
// directly with a value such as 0755.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every regular file under a folder, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    // A missing folder counts as empty; the directory iterator would throw on it.
    if (!fs::exists(folder))
        return files;
    // Whatever is not a directory is listed, so a temporary file left behind by a failed write
    // shows up in the comparisons too.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// Runs a program (PATH searched) in a folder; its exit code, or -1 when it
// did not exit normally. Standard output and error go to *output if given.
int RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
               std::string* output = nullptr) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The child leaves through _exit, so it does not run the test process's exit handlers. 126
        // stands for a folder that could not be entered and 127 for a program that could not be
        // started, much as in a shell.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // The pipe is drained before waiting: a child with more output than the pipe holds would block
    // in write while the parent waited for it. The loop ends because the parent has already closed
    // its own writing end.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // After a failed fork no writer is left, so the read loop ends at once and this check returns
    // -1. In that case *output keeps its old contents.
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The path as a file URI's path: every byte but unreserved ones and "/" as %XX.
std::string PercentEscaped(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    // The bytes are taken as unsigned: a negative char would be outside what isalnum accepts and
    // would give a negative index into hex. The three UTF-8 bytes of "中" become %E4%B8%AD.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

// Debian's own interpreter when present: wrappers in PATH can take seconds to start.
std::string Python() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The name is passed as the script's $0 and is not pasted into its text, so it needs no quoting.
bool HaveTool(const std::string& name) {
    return RunProgram({"sh", "-c", "command -v \"$0\" >/dev/null", name}) == 0;
}

// A single quote cannot occur inside single quotes, so the string is closed, an escaped quote is
// added and the string is opened again: it's becomes 'it'\''s'.
std::string QuoteForShell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The search goes on behind the inserted text, so replacing a blank with a backslash and a blank
// does not find its own result again. The text searched for must not be empty, or the loop would
// not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// ---- a strict reader of desktop-entry style key files --------------------

using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Breaches of the format are reported through EXPECT and reading goes on, so one run shows all of
// them. Nothing is trimmed: a blank beside "=" becomes part of the key or the value and makes the
// later comparison fail.
KeyFile ParseKeyFile(const std::string& text) {
    KeyFile groups;
    std::string group;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            EXPECT_EQ(line.back(), ']') << line;
            group = line.substr(1, line.size() - 2);
            EXPECT_EQ(groups.count(group), 0u) << "duplicate group " << group;
            // Creates the group even if no key follows, so that an empty group is counted and a
            // second header of the same name is noticed.
            groups[group];
            continue;
        }
        std::size_t eq = line.find('=');
        // Without "=" the parse still goes on without throwing: eq + 1 wraps round to 0, and the
        // whole line serves as both key and value.
        EXPECT_NE(eq, std::string::npos) << "not a key line: " << line;
        EXPECT_FALSE(group.empty()) << "key before the first group: " << line;
        std::string key = line.substr(0, eq);
        EXPECT_EQ(groups[group].count(key), 0u) << "duplicate key " << key;
        groups[group][key] = line.substr(eq + 1);
    }
    return groups;
}

// The string-value escapes of the desktop entry format.
std::optional<std::string> UnescapeString(const std::string& raw) {
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            value += raw[i];
            continue;
        }
        // A backslash as the last character escapes nothing, so the value is refused.
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i]) {
        case 's':
            value += ' ';
            break;
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case '\\':
            value += '\\';
            break;
        default:
            // An unknown escape is refused and not passed through, so a backslash that the writer
            // forgot to double makes the test fail.
            return std::nullopt;
        }
    }
    return value;
}

// Splits an unescaped Exec value as the desktop entry format says, with %F
// standing for the files, one argument each; nullopt on anything the format
// does not allow.
std::optional<std::vector<std::string>> SplitExec(const std::string& exec,
                                                  const std::vector<std::string>& files) {
    // Characters that may appear only inside a quoted argument. "%" is not among them, because
    // field codes are dealt with after the split.
    const std::string reserved = "\t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> args;
    std::string current;
    // inToken tells an empty quoted argument from no argument at all. wasQuoted stays set after
    // the closing quote until the next blank, so that "a"b is refused: quotes have to cover an
    // argument from end to end.
    bool inToken = false, quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\') {
                // Inside quotes a backslash may stand only before a double quote, a backquote, a
                // dollar or another backslash. The character after it is taken literally.
                if (++i == exec.size() || std::string("\"`$\\").find(exec[i]) == std::string::npos)
                    return std::nullopt;
                current += exec[i];
            } else if (c == '"') {
                quoted = false;
            } else if (std::string("`$").find(c) != std::string::npos) {
                // A bare dollar or backquote would be live in a shell, so the format wants it
                // escaped even within quotes.
                return std::nullopt;
            } else {
                current += c;
            }
        } else if (c == ' ') {
            // A run of blanks adds nothing, since inToken is already false after the first.
            if (inToken)
                args.push_back(current);
            current.clear();
            inToken = wasQuoted = false;
        } else if (c == '"') {
            if (inToken)
                return std::nullopt; // quoting must cover the whole argument
            inToken = quoted = wasQuoted = true;
        } else if (reserved.find(c) != std::string::npos || wasQuoted) {
            return std::nullopt;
        } else {
            inToken = true;
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inToken)
        args.push_back(current);
    std::vector<std::string> expanded;
    for (const std::string& arg : args) {
        // %F has to be an argument by itself and grows into as many arguments as there are files,
        // possibly none. An argument with any other "%" in it is refused.
        if (arg == "%F")
            expanded.insert(expanded.end(), files.begin(), files.end());
        else if (arg.find('%') != std::string::npos)
            return std::nullopt;
        else
            expanded.push_back(arg);
    }
    return expanded;
}

// ---- Nemo's handling of an action's Exec line -----------------------------

// A local path as a file:// URI, as GLib makes it (g_filename_to_uri): ASCII
// letters, digits and -._~!$&'()*+,=:@/ stay, every other byte becomes %XX.
std::string GLibFileUri(const std::string& path) {
    // Quotes and shells care about what stays as it is: the single quote, "$" and "&" are kept,
    // while a blank becomes %20, a double quote %22, a backslash %5C and a backquote %60.
    // PercentEscaped above escapes more than this.
    const std::string kept = "-._~!$&'()*+,=:@/";
    const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Plain range checks do not depend on the locale, so bytes from 0x80 up are escaped in
        // every case.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || kept.find(c) != std::string::npos) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri;
}

// g_shell_unquote: backslash escapes outside quotes, '...' literal, and in
// "..." a backslash escapes only " \ ` $ and newline.
std::optional<std::string> ShellUnquote(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '\\') {
            // The index moves past the escaped character inside the condition, hence text[i - 1].
            // A backslash before a newline removes both, and a backslash at the very end is
            // dropped.
            if (i < text.size() && text[i++] != '\n')
                out += text[i - 1];
        } else if (c == '\'') {
            // Backslashes mean nothing here, so the next single quote closes the string whatever
            // stands before it.
            std::size_t close = text.find('\'', i);
            if (close == std::string::npos)
                return std::nullopt;
            out += text.substr(i, close - i);
            i = close + 1;
        } else if (c == '"') {
            for (;;) {
                if (i == text.size())
                    return std::nullopt;
                const char d = text[i++];
                if (d == '"')
                    break;
                if (d != '\\') {
                    out += d;
                } else if (i < text.size() &&
                           std::string("\"\\`$\n").find(text[i]) != std::string::npos) {
                    out += text[i++];
                } else {
                    // Before an ordinary character the backslash itself is kept, and the character
                    // follows in the next round: "\a" in double quotes stays \a.
                    out += '\\';
                }
            }
        } else {
            out += c;
        }
    }
    return out;
}

// g_shell_parse_argv: its tokenizer (blanks and newlines split outside
// quotes, a '#' after a blank starts a comment), then ShellUnquote on each
// token; nullopt where GLib reports an error.
std::optional<std::vector<std::string>> ShellParseArgv(const std::string& line) {
    std::vector<std::string> tokens;
    // Unset means that no token has begun, which is different from a token that is still empty.
    std::optional<std::string> token;
    auto append = [&](char c) {
        if (!token)
            token.emplace();
        *token += c;
    };
    auto delimit = [&] {
        if (token)
            tokens.push_back(*token);
        token.reset();
    };
    char quote = 0;       // ' or " open, \ before one character, # in a comment
    bool escaped = false; // an odd run of backslashes just before
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\\') {
            // A backslash before a newline joins the lines and both vanish. Before any other
            // character the pair is kept whole, so that an escaped blank or quote does not split
            // or open anything here.
            if (c != '\n') {
                append('\\');
                append(c);
            }
            quote = 0;
        } else if (quote == '#') {
            // Stops on the newline, which the loop's own step then passes over. Resetting quote
            // keeps a skipped comment from being taken for an open quote at the end.
            while (i < line.size() && line[i] != '\n')
                ++i;
            quote = 0;
            escaped = false;
            continue;
        } else if (quote) {
            // Within double quotes an escaped quote does not close. Within single quotes the
            // backslash has no such power, so escaped is ignored there.
            if (c == quote && !(quote == '"' && escaped))
                quote = 0;
            append(c);
        } else if (c == '\n') {
            delimit();
        } else if (c == ' ' || c == '\t') {
            if (token && !token->empty())
                delimit();
        } else if (c == '\'' || c == '"') {
            append(c);
            quote = c;
        } else if (c == '\\') {
            quote = c;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\n')) {
            quote = c;
        } else {
            append(c);
        }
        // Each backslash flips the flag and any other character clears it. After two backslashes
        // in a row it is false again, so a double quote that follows them does close.
        escaped = c == '\\' ? !escaped : false;
    }
    delimit();
    // A quote still open, or a line without a single token, is an error here and gives no empty
    // command.
    if (quote || tokens.empty())
        return std::nullopt;
    std::vector<std::string> argv;
    for (const std::string& raw : tokens) {
        std::optional<std::string> arg = ShellUnquote(raw);
        if (!arg)
            return std::nullopt;
        argv.push_back(*arg);
    }
    return argv;
}

// What Nemo runs for an action on the selected files: the Exec string with
// %F as the paths (blanks backslashed with EscapeSpaces=true) and %U as the
// URIs, each wrapped in the quote that Quote= names and nothing escaped
// inside, one blank between them, the line then split by g_shell_parse_argv.
std::optional<std::vector<std::string>>
NemoCommand(const std::map<std::string, std::string>& action,
            const std::vector<std::string>& files) {
    // A missing key reads as an empty string, so an action without Quote gets no quotes and one
    // without EscapeSpaces gets no backslashes.
    auto value = [&](const char* key) {
        auto it = action.find(key);
        return it == action.end() ? std::string() : it->second;
    };
    // The key file's own escapes are undone first, since the field codes and the shell-like split
    // work on the decoded value.
    std::optional<std::string> exec = UnescapeString(value("Exec"));
    if (!exec)
        return std::nullopt;
    const std::map<std::string, std::string> quotes = {
        {"double", "\""}, {"single", "'"}, {"backtick", "`"}};
    const std::string quote = quotes.count(value("Quote")) ? quotes.at(value("Quote")) : "";
    std::string line;
    for (std::size_t i = 0; i < exec->size(); ++i) {
        // A "%" at the very end has no code after it and is kept as it stands.
        if ((*exec)[i] != '%' || i + 1 == exec->size()) {
            line += (*exec)[i];
            continue;
        }
        const char code = (*exec)[++i];
        if (code == 'F' || code == 'U') {
            for (std::size_t f = 0; f < files.size(); ++f) {
                // Nothing protects the quote character inside a name: under Quote=double the path
                // a"b gives "a"b", whose last quote stays open, and ShellParseArgv refuses the
                // line. The tests rely on this to catch an action that quotes names wrongly.
                std::string each = code == 'U' ? GLibFileUri(files[f]) : files[f];
                if (code == 'F' && value("EscapeSpaces") == "true")
                    ReplaceAll(each, " ", "\\ ");
                line += (f > 0 ? " " : "") + quote + each + quote;
            }
        } else if (code == '%') {
            line += '%';
        } else {
            return std::nullopt; // not one this test knows
        }
    }
    return ShellParseArgv(line);
}

// File names that quoting gets wrong most easily.
const std::string kAwkwardNames[] = {
    "My File.iso",
    "both 'single' and \"double\" quotes",
    "it's",
    "a'b'c",
    "a\"b\"c",
    "$HOME, `id` and $(id)",
    "back\\slash and a last one\\",
    "\\\"\\$",
    "中文 文件.txt",
    "-leading dash",
    "--check",
    "#hash",
    "100% %41 %%",
    "tab\tand\nnewline",
    "ends in a newline\n",
    " blanks at both ends ",
    "bad UTF-8 \xff\xfe",
};

// Every test works in a home, a program path and a file name that each hold
// a blank, both quotes, a dollar, a backquote, a backslash and Chinese.
class ShellMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_home);
        WriteFile(m_program,
                  "#!/bin/sh\n"
                  "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
                  "> \"$QUORBIX_TEST_OUT\"\n",
                  0755);
        WriteFile(m_file, "data");
    }

    // The arguments the stand-in program received on its last run.
    std::vector<std::string> Received() {
        std::string text = ReadAll(m_out);
        // Deleted after reading, so that a later command which starts nothing cannot pass on the
        // record of an earlier run.
        fs::remove(m_out);
        std::size_t nl = text.find('\n');
        // Even a run without arguments writes "0" and a newline, so a text with no newline means
        // that the program was not started.
        if (nl == std::string::npos)
            return {"(the program did not run)"};
        std::vector<std::string> args;
        for (std::size_t at = nl + 1; at < text.size();) {
            std::size_t end = text.find('\0', at);
            args.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // Compares the count the shell saw with the pieces found here, which catches a record that
        // was cut short.
        EXPECT_EQ(std::to_string(args.size()), text.substr(0, nl));
        return args;
    }

    std::string FileName() const { return fs::path(m_file).filename().string(); }
    std::string FileFolder() const { return fs::path(m_file).parent_path().string(); }

    // Must stay ahead of the members below: their initialisers use m_dir and then m_home and
    // m_out, and members are initialised in the order of declaration.
    TempDir m_dir;
    const std::string m_home = m_dir.File("home 'h\"$`\\中 &<x");
    const std::string m_program = m_dir.File("prog 'p\"$`\\中 y/stand in");
    // The name also begins with a dash, so handing it on as a bare name would make it look like an
    // option.
    const std::string m_file = m_dir.File("files/-my file 'a\"$`b\\中.txt");
    const std::string m_out = m_dir.File("args.out");
    ScopedEnv m_envHome{"HOME", m_home};
    ScopedEnv m_envConfig{"XDG_CONFIG_HOME", m_home + "/.config"};
    ScopedEnv m_envData{"XDG_DATA_HOME", m_home + "/.local/share"};
    // Points at a folder that does not exist unless a test fills it, so that the machine's own
    // Thunar defaults cannot change the number of actions.
    ScopedEnv m_envDirs{"XDG_CONFIG_DIRS", m_dir.File("system-xdg")};
    ScopedEnv m_envOut{"QUORBIX_TEST_OUT", m_out};

    const std::string m_launcher = m_home + "/.local/share/quorbix/quorbix-open";
    const std::string m_kde = m_home + "/.local/share/kio/servicemenus/quorbix.desktop";
    const std::string m_nautilus = m_home + "/.local/share/nautilus/scripts/Quorbix";
    const std::string m_caja = m_home + "/.config/caja/scripts/Quorbix";
    const std::string m_nemo = m_home + "/.local/share/nemo/actions/quorbix.nemo_action";
    const std::string m_nemoCheck = m_home + "/.local/share/nemo/actions/quorbix-check.nemo_action";
    const std::string m_uca = m_home + "/.config/Thunar/uca.xml";
    // The same seven files as the paths above, written relative to m_home so that they compare
    // directly with the result of FilesUnder.
    const std::set<std::string> m_allOurs = {".local/share/quorbix/quorbix-open",
                                             ".local/share/kio/servicemenus/quorbix.desktop",
                                             ".local/share/nautilus/scripts/Quorbix",
                                             ".config/caja/scripts/Quorbix",
                                             ".local/share/nemo/actions/quorbix.nemo_action",
                                             ".local/share/nemo/actions/quorbix-check.nemo_action",
                                             ".config/Thunar/uca.xml"};
};

// The two actions are laid out differently on purpose of comparison: tabs and separate lines in
// one, a single line with an escaped ampersand in the other, and an indented closing tag. Any
// reformatting shows when the file is compared byte for byte after removal.
const char kUserUca[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<actions>\n"
                        "<action>\n"
                        "\t<icon>utilities-terminal</icon>\n"
                        "\t<name>Open Terminal Here</name>\n"
                        "\t<unique-id>1-1</unique-id>\n"
                        "\t<command>exo-open --working-directory %f --launch TerminalEmulator"
                        "</command>\n"
                        "\t<patterns>*</patterns>\n"
                        "\t<directories/>\n"
                        "</action>\n"
                        "  <action><name>Mine &amp; yours</name><command>echo %F</command>"
                        "<patterns>*</patterns><text-files/></action>\n"
                        "  </actions>\n";

// Parses uca.xml with a real XML parser; returns the number of actions and
// puts the command of ours (there must be exactly one) into *command.
int ParseUcaXml(const std::string& path, const std::string& scratch, std::string* command) {
    // A failed assert ends Python with a non-zero code and its message lands in output. The
    // command goes through the scratch file as raw bytes, which leaves standard output free for
    // the number alone.
    const char* script = "import sys, xml.etree.ElementTree as ET\n"
                         "root = ET.parse(sys.argv[1]).getroot()\n"
                         "assert root.tag == 'actions'\n"
                         "ours = [a for a in root.findall('action')\n"
                         "        if a.findtext('unique-id') == 'quorbix-context-menu']\n"
                         "assert len(ours) == 1, len(ours)\n"
                         "assert ours[0].findtext('name') == 'Quorbix'\n"
                         "assert ours[0].find('other-files') is not None\n"
                         "open(sys.argv[2], 'wb').write(ours[0].findtext('command').encode())\n"
                         "print(len(root.findall('action')), end='')\n";
    std::string output;
    int code = RunProgram({Python(), "-c", script, path, scratch}, "", &output);
    EXPECT_EQ(code, 0) << output;
    *command = ReadAll(scratch);
    // stoi runs only after a successful script, whose whole output is the count; otherwise the
    // output may be a traceback.
    return code == 0 ? std::stoi(output) : -1;
}

} // namespace

TEST_F(ShellMenuTest, LauncherAndScriptsStartTheProgramOnTheFiles) {
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    for (const std::string& script : {m_launcher, m_nautilus, m_caja}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(ModeOf(script), 0755u);
        EXPECT_NE(ReadAll(script).find("# " + kMarker + "\n"), std::string::npos);
        std::string output;
        // With -n the shell parses the script without running it, so a quoting mistake caused by
        // the odd paths is found here.
        EXPECT_EQ(RunProgram({"sh", "-n", script}, "", &output), 0) << output;
    }
    const std::vector<std::string> one = {m_file};

    EXPECT_EQ(RunProgram({m_launcher, m_file}), 0);
    EXPECT_EQ(Received(), one);
    EXPECT_EQ(RunProgram({m_launcher, m_file, "/some/other file"}), 0);
    EXPECT_EQ(Received(), (std::vector<std::string>{m_file, "/some/other file"}))
        << "several files go on together";
    EXPECT_EQ(RunProgram({m_launcher, m_file, "", "file://" + PercentEscaped(m_file)}), 0);
    EXPECT_EQ(Received(), (std::vector<std::string>{m_file, m_file})) << "an empty word is no file";
    EXPECT_EQ(RunProgram({m_launcher, FileName()}, FileFolder()), 0);
    EXPECT_EQ(Received(), one) << "a relative name is made absolute";
    EXPECT_EQ(RunProgram({m_launcher}), 0);
    EXPECT_EQ(Received(), std::vector<std::string>{}) << "no file, no argument";
    const std::string colonName = FileFolder() + "/file:notes";
    WriteFile(colonName, "x");
    // The name begins like a URI but no slash follows "file:", so it has to be handled as a
    // relative name.
    EXPECT_EQ(RunProgram({m_launcher, "file:notes"}, FileFolder()), 0);
    EXPECT_EQ(Received(), std::vector<std::string>{colonName}) << "a name, not a URI";
    // A file URI of this machine (no host, or localhost in any case) starts
    // the program on its path; any other host is no local file.
    const std::string escaped = PercentEscaped(m_file);
    for (const char* prefix : {"file://", "file://localhost", "FILE://LocalHost", "file:"}) {
        SCOPED_TRACE(prefix);
        EXPECT_EQ(RunProgram({m_launcher, std::string(prefix) + escaped}), 0);
        EXPECT_EQ(Received(), one);
    }
    // URIs that name no local file start nothing, also among others.
    EXPECT_NE(RunProgram({m_launcher, m_file, "file://host/x"}), 0);
    // One bad URI stops the whole call, and the good file before it is not opened alone either.
    EXPECT_EQ(Received(), std::vector<std::string>{"(the program did not run)"});
    // Covers foreign hosts, a host with no path, an escape cut short, an escaped NUL, a bare
    // backslash and a query part. The second one carries the path of a real file, so it is the
    // host that must cause the refusal.
    for (const std::string& uri :
         std::vector<std::string>{"file://host/x", "file://otherhost" + escaped, "file://localhost",
                                  "file:///a%2", "file:///a%00b", "file:///a\\b", "file:///a?b"}) {
        SCOPED_TRACE(uri);
        EXPECT_NE(RunProgram({m_launcher, uri}), 0);
        EXPECT_EQ(Received(), std::vector<std::string>{"(the program did not run)"});
    }

    // Nautilus and Caja run scripts in the shown folder with the names selected.
    EXPECT_EQ(RunProgram({m_nautilus, FileName(), "second"}, FileFolder()), 0);
    EXPECT_EQ(Received(), (std::vector<std::string>{m_file, FileFolder() + "/second"}));
    EXPECT_EQ(RunProgram({m_caja, m_file}, FileFolder()), 0);
    EXPECT_EQ(Received(), one);
    // Bare names that look like the launcher's options stay names there.
    EXPECT_EQ(RunProgram({m_nautilus, "--check", "--"}, FileFolder()), 0);
    EXPECT_EQ(Received(),
              (std::vector<std::string>{FileFolder() + "/--check", FileFolder() + "/--"}));

    // After --check the one list goes on, a whole path, behind the option.
    const std::vector<std::string> check = {"--check", m_file};
    EXPECT_EQ(RunProgram({m_launcher, "--check", FileName()}, FileFolder()), 0);
    EXPECT_EQ(Received(), check);
    EXPECT_EQ(RunProgram({m_launcher, "--check", "file://" + escaped}), 0);
    EXPECT_EQ(Received(), check);
    // No list, two lists or no local file start nothing.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--check"},
                                               {"--check", ""},
                                               {"--check", m_file, m_file},
                                               {"--check", "file://host/x"}}) {
        SCOPED_TRACE(args.size());
        std::vector<std::string> argv = {m_launcher};
        argv.insert(argv.end(), args.begin(), args.end());
        // The code must be non-zero as well, so that a caller can tell a refusal from a start.
        EXPECT_NE(RunProgram(argv), 0);
        EXPECT_EQ(Received(), std::vector<std::string>{"(the program did not run)"});
    }
}

TEST_F(ShellMenuTest, KdeServiceMenuValidatesAndItsExecStartsTheProgram) {
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    const std::string text = ReadAll(m_kde);
    EXPECT_EQ(ModeOf(m_kde), 0755u) << "KDE runs only executable service menus";
    EXPECT_NE(text.find("# " + kMarker + "\n"), std::string::npos);

    KeyFile keys = ParseKeyFile(text);
    EXPECT_EQ(keys["Desktop Entry"]["Type"], "Service");
    EXPECT_EQ(keys["Desktop Entry"]["MimeType"], "all/allfiles;");
    EXPECT_EQ(keys["Desktop Entry"]["Actions"], "quorbix;");
    EXPECT_EQ(keys["Desktop Action quorbix"]["Name"], "&Quorbix");
    // Two layers of escaping come off in this order, the string escapes first and the Exec quoting
    // second. The backslash in the home path is thus written as four in the file, becomes two here
    // and one in SplitExec.
    std::optional<std::string> exec = UnescapeString(keys["Desktop Action quorbix"]["Exec"]);
    ASSERT_TRUE(exec);
    std::optional<std::vector<std::string>> argv = SplitExec(*exec, {m_file});
    ASSERT_TRUE(argv) << *exec;
    // Checked before anything is run, so a badly quoted line stops the test instead of starting
    // some other program.
    ASSERT_EQ(*argv, (std::vector<std::string>{m_launcher, m_file}));
    EXPECT_EQ(RunProgram(*argv), 0);
    EXPECT_EQ(Received(), std::vector<std::string>{m_file});
    // Several selected files: each one its own argument.
    argv = SplitExec(*exec, {m_file, m_launcher});
    ASSERT_TRUE(argv);
    EXPECT_EQ(RunProgram(*argv), 0);
    EXPECT_EQ(Received(), (std::vector<std::string>{m_file, m_launcher}));

    // desktop-file-validate knows only application entries and rejects the
    // service type's own keys (MimeType all/allfiles, Actions with
    // Type=Service). Checked as an application, everything else must pass,
    // the Exec quoting above all.
    if (!HaveTool("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // Only the type and the MIME type are swapped on a copy; the Exec line reaches the validator
    // exactly as it was written.
    std::string asApplication = text;
    ReplaceAll(asApplication, "Type=Service\n", "Type=Application\n");
    ReplaceAll(asApplication, "MimeType=all/allfiles;", "MimeType=application/octet-stream;");
    const std::string copy = m_dir.File("validate/quorbix.desktop");
    WriteFile(copy, asApplication);
    std::string output;
    EXPECT_EQ(RunProgram({"desktop-file-validate", copy}, "", &output), 0) << output;
    EXPECT_EQ(output, "");
}

// Nemo's own substitution and split must hand the launcher exactly the path
// of a file, whatever bytes its name holds.
TEST_F(ShellMenuTest, NemoActionHandsTheLauncherExactlyTheFilesPath) {
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    const std::string text = ReadAll(m_nemo);
    EXPECT_NE(text.find("# " + kMarker + "\n"), std::string::npos);
    KeyFile keys = ParseKeyFile(text);
    // A single group means that nothing in the paths managed to open a second one.
    ASSERT_EQ(keys.size(), 1u);
    const std::map<std::string, std::string>& action = keys["Nemo Action"];
    EXPECT_EQ(action.at("Name"), "Quorbix");
    EXPECT_EQ(action.at("Extensions"), "nodirs;") << "files only";

    for (const std::string& name : kAwkwardNames) {
        SCOPED_TRACE("[" + name + "]");
        const std::string file = m_dir.File("nemo/" + name);
        WriteFile(file, "x");
        std::optional<std::vector<std::string>> argv = NemoCommand(action, {file});
        ASSERT_TRUE(argv) << "Nemo could not split the line";
        ASSERT_EQ(argv->front(), m_launcher);
        EXPECT_EQ(RunProgram(*argv), 0);
        EXPECT_EQ(Received(), std::vector<std::string>{file});
        // With another file selected beside it, both arrive as they are.
        argv = NemoCommand(action, {file, m_file});
        ASSERT_TRUE(argv);
        EXPECT_EQ(RunProgram(*argv), 0);
        EXPECT_EQ(Received(), (std::vector<std::string>{file, m_file}));
    }
}

TEST_F(ShellMenuTest, ThunarActionIsValidXmlAndItsCommandStartsTheProgram) {
    if (!HaveTool(Python()))
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    std::string command;
    ASSERT_EQ(ParseUcaXml(m_uca, m_dir.File("command.txt"), &command), 2) << "ours and the check";
    // Thunar puts the shell-quoted paths for %F and splits the line like a shell.
    const std::string other = m_dir.File("other file");
    // Both paths replace the one %F, already quoted. ReplaceAll does not look into the inserted
    // text, so a "%" in a path would be left alone.
    ReplaceAll(command, "%F", QuoteForShell(m_file) + " " + QuoteForShell(other));
    EXPECT_EQ(RunProgram({"/bin/sh", "-c", command}), 0) << command;
    EXPECT_EQ(Received(), (std::vector<std::string>{m_file, other}));
}

namespace {

// The checksum lists' names the program's own tests recognise, and whether
// the list's mark ends the name (all that a match of name endings can see).
struct ListName {
    const char* name;
    // False where something follows the mark, as in SHA256SUMS.gpg, or where the name has no such
    // ending, as in SHA256. The Nemo test expects no check entry on these names, while the Thunar
    // test expects one on all names in the table.
    bool markAtEnd;
};
const ListName kListNames[] = {
    {"SHA256SUMS", true},
    {"SHA512SUMS", true},
    {"SHA256SUMS.gpg", false},
    {"SHA512SUMS.sign", false},
    {"sha256sums.txt", true},
    {"Sha384Sums", true},
    {"MD5SUMS.TXT", true},
    {"MD4SUMS", true},
    {"b2sums.txt", true},
    {"sha256sum.txt", true},
    {"sha256sum.txt.gpg", false},
    {"md5sum.txt", true},
    {"sha3-256sums", true},
    {"Fedora-Workstation-39-1.5-x86_64-CHECKSUM", true},
    {"CHECKSUM", true},
    {"checksums.txt", true},
    {"CHECKSUM.SHA512-FreeBSD-14.0-RELEASE-amd64", false},
    {"sha1_checksums.txt", true},
    {"SHA256", false},
    {"SHA256.sig", false},
    {"SHASUMS256.txt", false},
    {"SHASUMS256.txt.asc", false},
    {"SHASUMS.txt", true},
    {"quorbix_1.4.0_checksums.txt", true},
    {"terraform_1.6.0_SHA256SUMS", true},
    {"MY-CHECKSUMS", true},
    {"SHA256SUMSX", false},
    {"x.iso.sha256", true},
    {"X.ISO.SHA512", true},
    {"a.Sha1", true},
    {"a.md4", true},
    {"a.sha224", true},
    {"x.iso.sha256sum", true},
    {"x.iso.md5sum", true},
    {"x.tar.gz.sha3-256", true},
    {"x.tar.gz.sha512-256", true},
    {"x.b2", true},
    {"x.b2sum", true},
    {"x.blake2s", true},
    {"x.sm3", true},
    {"x.exe.sha256.txt", true},
    {"install-amd64-minimal.iso.DIGESTS", true},
    {"release.SFV", true},
};
// Names of no list, the near misses among them.
const std::string kPlainNames[] = {"photo.jpg", "notes.txt", "x.iso",    "summary.txt",
                                   "sha256",    "x.iso.sig", "song.mp3", "x.iso.asc",
                                   "x.sha",     "a.iso",     ".md5",     "md5summary.txt"};

// Empty parts are kept: "a;b;" gives a, b and an empty string, and a text without the separator
// gives itself. Callers check for empty parts or cut a closing separator first.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// ReadUcaAction fills this by position, so the order of the fields has to match the list that its
// Python script writes.
struct UcaAction {
    std::string name, englishName, command, patterns, kinds;
};

// One action of uca.xml, read with a real XML parser; there must be exactly
// one of the id. The file kinds it is shown on, blank-separated.
std::optional<UcaAction> ReadUcaAction(const std::string& path, const std::string& id,
                                       const std::string& scratch) {
    // Exactly one name without a language and one marked "en" make the five fields add up; a
    // missing or doubled name trips the last assert. The fields are joined with NUL, which XML
    // text cannot contain.
    const char* script =
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "ours = [a for a in root.findall('action') if a.findtext('unique-id') == sys.argv[2]]\n"
        "assert len(ours) == 1, len(ours)\n"
        "a = ours[0]\n"
        "lang = '{http://www.w3.org/XML/1998/namespace}lang'\n"
        "plain = [n.text for n in a.findall('name') if n.get(lang) is None]\n"
        "english = [n.text for n in a.findall('name') if n.get(lang) == 'en']\n"
        "kinds = [k for k in ('directories', 'audio-files', 'image-files', 'other-files',\n"
        "                     'text-files', 'video-files') if a.find(k) is not None]\n"
        "fields = plain + english + [a.findtext('command'), a.findtext('patterns'), ' "
        "'.join(kinds)]\n"
        "assert len(fields) == 5, fields\n"
        "open(sys.argv[3], 'wb').write('\\0'.join(fields).encode())\n";
    std::string output;
    if (RunProgram({Python(), "-c", script, path, id, scratch}, "", &output) != 0) {
        // Records the script's message here and returns nothing, so that the caller's ASSERT ends
        // the test without reading an empty action.
        ADD_FAILURE() << output;
        return std::nullopt;
    }
    const std::vector<std::string> fields = SplitAt(ReadAll(scratch), '\0');
    if (fields.size() != 5)
        return std::nullopt;
    return UcaAction{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// With no flags fnmatch respects case and lets "*" match nothing at all or a leading dot. The glob
// *.md5 would therefore match the plain name .md5, so the globs must ask for at least one
// character before such an ending.
bool AnyGlobMatches(const std::vector<std::string>& globs, const std::string& name) {
    return std::any_of(globs.begin(), globs.end(), [&](const std::string& glob) {
        return ::fnmatch(glob.c_str(), name.c_str(), 0) == 0;
    });
}

// As Nemo matches Extensions: an ending of the name, case aside.
bool AnyEndingMatches(const std::vector<std::string>& endings, const std::string& name) {
    // The name alone is lowered, so an ending written with capitals could not match any name and
    // would show up as a failure.
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::any_of(endings.begin(), endings.end(), [&](const std::string& ending) {
        // Every string ends with the empty string, so an empty ending would otherwise match all
        // names.
        return !ending.empty() && lower.ends_with(ending);
    });
}

} // namespace

// The table above is the program's own view of list names.
TEST(ChecksumListNames, AgreeWithTheProgram) {
    // Ties both tables to ChecksumListFormatOf. The Thunar and Nemo tests compare the menu's
    // patterns with these tables, so a kind of name the program newly learns has to be added here
    // for the patterns to be held to it.
    for (const ListName& list : kListNames) {
        SCOPED_TRACE(list.name);
        EXPECT_TRUE(ChecksumListFormatOf(list.name));
    }
    for (const std::string& name : kPlainNames) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ChecksumListFormatOf(name));
    }
}

TEST_F(ShellMenuTest, ThunarCheckEntryShowsOnListNamesAndChecksTheOneFile) {
    if (!HaveTool(Python()))
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    if (HaveTool("xmllint")) {
        std::string output;
        EXPECT_EQ(RunProgram({"xmllint", "--noout", m_uca}, "", &output), 0) << output;
    }
    std::optional<UcaAction> action =
        ReadUcaAction(m_uca, "quorbix-check-list", m_dir.File("action.txt"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->name, "校验清单");
    EXPECT_EQ(action->englishName, "Check list");
    // The order is that of the tuple in the script, not the order of the elements in uca.xml.
    EXPECT_EQ(action->kinds, "other-files text-files") << "lists are text or of no known type";

    // Thunar's patterns know '*' and '?' alone, so fnmatch reads them as it does.
    const std::vector<std::string> globs = SplitAt(action->patterns, ';');
    for (const std::string& glob : globs) {
        SCOPED_TRACE(glob);
        EXPECT_FALSE(glob.empty());
        // Leaves out brackets and backslashes, which fnmatch would read as a character class or an
        // escape.
        EXPECT_EQ(glob.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789*?.-_"),
                  std::string::npos);
    }
    for (const ListName& list : kListNames) {
        SCOPED_TRACE(list.name);
        EXPECT_TRUE(AnyGlobMatches(globs, list.name));
    }
    for (const std::string& name : kPlainNames) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(AnyGlobMatches(globs, name));
    }

    // Thunar puts the shell-quoted file for %f and splits the line like a shell.
    for (const std::string& name : kAwkwardNames) {
        SCOPED_TRACE("[" + name + "]");
        // The file is not created: the command and the launcher work on the path alone. The added
        // ending keeps the awkward part in the middle of the name.
        const std::string file = m_dir.File("thunar/" + name + ".sha256");
        std::string command = action->command;
        ReplaceAll(command, "%f", QuoteForShell(file));
        EXPECT_EQ(RunProgram({"/bin/sh", "-c", command}), 0) << command;
        EXPECT_EQ(Received(), (std::vector<std::string>{"--check", file}));
    }
}

TEST_F(ShellMenuTest, NemoCheckEntryShowsOnListEndingsAndChecksTheOneFile) {
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    const std::string text = ReadAll(m_nemoCheck);
    EXPECT_NE(text.find("# " + kMarker + "\n"), std::string::npos);
    KeyFile keys = ParseKeyFile(text);
    ASSERT_EQ(keys.size(), 1u);
    const std::map<std::string, std::string>& action = keys["Nemo Action"];
    EXPECT_EQ(action.at("Name"), "校验清单");
    EXPECT_EQ(action.at("Name[en]"), "Check list");
    EXPECT_EQ(action.at("Selection"), "s") << "one file";

    const std::string& extensions = action.at("Extensions");
    // Asserted first because the next step cuts off one character without looking at it.
    ASSERT_TRUE(extensions.ends_with(";"));
    const std::vector<std::string> endings =
        SplitAt(extensions.substr(0, extensions.size() - 1), ';');
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        EXPECT_FALSE(ending.empty());
        // Nemo gives these words a meaning of their own in Extensions, so as endings they would
        // change which files the entry appears on.
        EXPECT_FALSE(ending == "any" || ending == "dir" || ending == "none" || ending == "nodirs");
    }
    for (const ListName& list : kListNames) {
        SCOPED_TRACE(list.name);
        // Compared for equality, so an ending that matches too much fails just like one that is
        // missing: x.iso.sha256 must show the entry and SHA256SUMS.gpg must not.
        EXPECT_EQ(AnyEndingMatches(endings, list.name), list.markAtEnd);
    }
    for (const std::string& name : kPlainNames) {
        SCOPED_TRACE(name);
        // An ending cannot ask for a NAME before it: ".md5" alone is its own ending.
        if (name.front() != '.') {
            EXPECT_FALSE(AnyEndingMatches(endings, name));
        }
    }

    for (const std::string& name : kAwkwardNames) {
        SCOPED_TRACE("[" + name + "]");
        const std::string file = m_dir.File("nemo/" + name + ".sha256");
        WriteFile(file, "x");
        std::optional<std::vector<std::string>> argv = NemoCommand(action, {file});
        ASSERT_TRUE(argv) << "Nemo could not split the line";
        EXPECT_EQ(RunProgram(*argv), 0);
        EXPECT_EQ(Received(), (std::vector<std::string>{"--check", file}));
    }
}

TEST_F(ShellMenuTest, RemovingDeletesOnlyWhatWeWrote) {
    const std::map<std::string, std::string> userFiles = {
        {m_home + "/.local/share/kio/servicemenus/user.desktop", "[Desktop Entry]\n"},
        {m_home + "/.local/share/nautilus/scripts/Mine", "#!/bin/sh\n"},
        {m_home + "/.local/share/nemo/actions/user.nemo_action", "[Nemo Action]\n"},
        {m_home + "/.config/caja/scripts/Other", "#!/bin/sh\n"},
        {m_uca, kUserUca},
    };
    for (const auto& [path, bytes] : userFiles)
        WriteFile(path, bytes);

    // The first call uses another program path, so that an entry the second call failed to rewrite
    // would still hold "old/place".
    ASSERT_TRUE(SetShellMenu(true, m_dir.File("old/place"), m_home));
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home)) << "adding again rewrites our files";
    // Only the start of the folder's name is searched for, since the quote that follows it is
    // changed by the shell quoting.
    EXPECT_NE(ReadAll(m_launcher).find("prog "), std::string::npos);
    EXPECT_EQ(ReadAll(m_launcher).find("old/place"), std::string::npos);
    if (HaveTool(Python())) {
        std::string command;
        // Had the second call added its actions beside those of the first, the count would be 6.
        EXPECT_EQ(ParseUcaXml(m_uca, m_dir.File("command.txt"), &command), 4)
            << "the user's two actions and our two";
    }

    EXPECT_TRUE(SetShellMenu(false, m_program, m_home));
    for (const auto& [path, bytes] : userFiles) {
        SCOPED_TRACE(path);
        // Also covers uca.xml, from which our two actions must be cut without a trace in the text
        // around them.
        EXPECT_EQ(ReadAll(path), bytes);
    }
    std::set<std::string> left = FilesUnder(m_home);
    for (const std::string& ours : m_allOurs) {
        // uca.xml belonged to the user before, so it stays and is left out of this check; its
        // contents were compared above.
        if (ours != ".config/Thunar/uca.xml") {
            EXPECT_EQ(left.count(ours), 0u) << ours;
        }
    }
    EXPECT_FALSE(fs::exists(m_home + "/.local/share/quorbix"));
    // Removing when there is nothing to remove counts as success, so switching off may be
    // repeated.
    EXPECT_TRUE(SetShellMenu(false, m_program, m_home)) << "nothing of ours is left";
}

namespace {

// Every folder under the home folder, files' folders and empty ones alike.
std::set<std::string> FoldersUnder(const std::string& folder) {
    std::set<std::string> folders;
    if (!fs::exists(folder))
        return folders;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_directory())
            folders.insert(fs::relative(entry.path(), folder).string());
    return folders;
}

} // namespace

TEST_F(ShellMenuTest, RemovingTakesAwayTheFoldersItMadeWhenLeftEmptyAndNoOther) {
    // The user's own: an empty folder a file manager made, and a folder
    // where the user keeps a file of theirs.
    fs::create_directories(m_home + "/.local/share/nautilus/scripts");
    WriteFile(m_home + "/.config/caja/notes.txt", "mine\n");
    // Taken before the first call. It includes the empty scripts folder, which must outlive the
    // removal although nothing is in it.
    const std::set<std::string> before = FoldersUnder(m_home);

    ASSERT_TRUE(SetShellMenu(true, m_dir.File("old/place"), m_home));
    // Adding again (the program moved) keeps the record of what was made.
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    // Something of the user's came to live in a folder we made.
    WriteFile(m_home + "/.local/share/kio/servicemenus/user.desktop", "[Desktop Entry]\n");

    ASSERT_TRUE(SetShellMenu(false, m_program, m_home));
    std::set<std::string> expected = before;
    // These two folders were made by the calls above but now hold the user's file. The other
    // folders made for the entries are gone, and those in before remain.
    expected.insert({".local/share/kio", ".local/share/kio/servicemenus"});
    EXPECT_EQ(FoldersUnder(m_home), expected);
    EXPECT_EQ(FilesUnder(m_home),
              (std::set<std::string>{".config/caja/notes.txt", ".local/share/kio/servicemenus/"
                                                               "user.desktop"}));

    // Once it is gone, turning the entry on and off again leaves no folder.
    fs::remove(m_home + "/.local/share/kio/servicemenus/user.desktop");
    ::rmdir((m_home + "/.local/share/kio/servicemenus").c_str());
    ::rmdir((m_home + "/.local/share/kio").c_str());
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    ASSERT_TRUE(SetShellMenu(false, m_program, m_home));
    // The folders are made afresh in this second round, so the record of what was made must work
    // again after it has been used once.
    EXPECT_EQ(FoldersUnder(m_home), before);
}

TEST_F(ShellMenuTest, ThunarActionIsFoundAfterThunarRewroteTheFile) {
    WriteFile(m_uca, kUserUca);
    ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
    // Thunar keeps no comments when it saves the actions itself.
    std::string rewritten = ReadAll(m_uca);
    // Takes out the marker as Thunar's own saving would, so the removal has to recognise the
    // actions by something other than the comment.
    ReplaceAll(rewritten, "\t<!-- " + kMarker + " -->\n", "");
    ASSERT_EQ(rewritten.find(kMarker), std::string::npos);
    WriteFile(m_uca, rewritten);
    EXPECT_TRUE(SetShellMenu(false, m_program, m_home));
    // The user's text must come back exactly, even though the file was changed between adding and
    // removing.
    EXPECT_EQ(ReadAll(m_uca), kUserUca);
}

TEST_F(ShellMenuTest, NewThunarFileStartsFromTheSystemDefaultsAndGoesAway) {
    // The round without defaults has to run first, because the second one writes a system file
    // that would stay in place.
    for (bool withDefaults : {false, true}) {
        SCOPED_TRACE(withDefaults ? "system default actions" : "no system file");
        if (withDefaults)
            WriteFile(m_dir.File("system-xdg/Thunar/uca.xml"), kUserUca);
        ASSERT_TRUE(SetShellMenu(true, m_program, m_home));
        if (HaveTool(Python())) {
            std::string command;
            // With defaults the new file holds the two system actions and our two. Without the
            // copy, the user's own file would hide the defaults from Thunar.
            EXPECT_EQ(ParseUcaXml(m_uca, m_dir.File("command.txt"), &command),
                      withDefaults ? 4 : 2);
        }
        EXPECT_TRUE(SetShellMenu(false, m_program, m_home));
        // The copied defaults do not count as the user's own, so the file goes away although two
        // foreign actions are still in it.
        EXPECT_FALSE(fs::exists(m_uca)) << "Thunar falls back to the defaults again";
    }
}

TEST_F(ShellMenuTest, FilesThatAreNotOursAreLeftAlone) {
    const std::string userScript = "#!/bin/sh\necho the user's own\n";
    WriteFile(m_caja, userScript, 0755);
    const std::string brokenUca = "<actions><action><name>x</name></action>"; // no </actions>
    WriteFile(m_uca, brokenUca);

    // A failure at one entry does not stop the others: the KDE and Nautilus files checked below
    // exist although the call returns false.
    EXPECT_FALSE(SetShellMenu(true, m_program, m_home)) << "Caja's entry could not be written";
    EXPECT_EQ(ReadAll(m_caja), userScript);
    EXPECT_EQ(ReadAll(m_uca), brokenUca) << "a uca.xml we cannot edit safely stays as it is";
    EXPECT_TRUE(fs::exists(m_kde));
    EXPECT_TRUE(fs::exists(m_nautilus));

    // Succeeds although both files stay, because neither holds anything of ours.
    EXPECT_TRUE(SetShellMenu(false, m_program, m_home));
    EXPECT_EQ(ReadAll(m_caja), userScript);
    EXPECT_EQ(FilesUnder(m_home),
              (std::set<std::string>{".config/caja/scripts/Quorbix", ".config/Thunar/uca.xml"}));
}

TEST_F(ShellMenuTest, PathsAFormatCannotCarryWriteNothing) {
    struct Row {
        const char* name;
        std::string program, home;
    };
    // The launcher lies under the home folder and its path goes into the Exec lines, where "%"
    // begins a field code. That is why the home path has rows of its own beside those for the
    // program path.
    const Row rows[] = {
        {"newline in the program path", m_dir.File("a\nb/prog"), m_home},
        {"tab in the program path", m_dir.File("a\tb"), m_home},
        {"relative program path", "prog", m_home},
        {"empty program path", "", m_home},
        {"'%' in the home path", m_program, m_dir.File("100%home")},
        {"newline in the home path", m_program, m_dir.File("home\nx")},
        {"invalid UTF-8 in the home path", m_program, m_dir.File("home\xff")},
        {"relative home path", m_program, "home"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The refusal covers the whole call: no entry may be written, not even one whose own
        // format could carry the path.
        EXPECT_FALSE(SetShellMenu(true, row.program, row.home));
        EXPECT_EQ(FilesUnder(row.home.front() == '/' ? row.home : m_dir.File(row.home)),
                  std::set<std::string>{});
    }
    EXPECT_EQ(FilesUnder(m_home), std::set<std::string>{});
}

TEST_F(ShellMenuTest, BlockedFolderFailsQuietlyWithoutLeftovers) {
    // A file where a folder is expected stops the write even for root.
    const std::string blocker = m_home + "/.local/share/nautilus";
    WriteFile(blocker, "not a folder");
    EXPECT_FALSE(SetShellMenu(true, m_program, m_home));
    // All files but the Nautilus script are expected, and the blocking file itself joins the set
    // because FilesUnder lists it too.
    std::set<std::string> expected = m_allOurs;
    expected.erase(".local/share/nautilus/scripts/Quorbix");
    expected.insert(".local/share/nautilus");
    EXPECT_EQ(FilesUnder(m_home), expected) << "no temporary or partial files";
    EXPECT_TRUE(SetShellMenu(false, m_program, m_home));
    EXPECT_EQ(FilesUnder(m_home), std::set<std::string>{".local/share/nautilus"});

    // Without the launcher no entry is written: they would all be dead ends.
    fs::remove(blocker);
    // Blocks the folder of the launcher, which the entries tested above all call.
    WriteFile(m_home + "/.local/share/quorbix", "not a folder");
    EXPECT_FALSE(SetShellMenu(true, m_program, m_home));
    EXPECT_EQ(FilesUnder(m_home), std::set<std::string>{".local/share/quorbix"});

    // Root is not held back by permission bits, so this part would not fail for it as expected.
    if (::geteuid() != 0) {
        fs::remove(m_home + "/.local/share/quorbix");
        fs::create_directories(m_home + "/.config/caja/scripts");
        // Reading and entering stay allowed, so that FilesUnder can list the folder, while
        // creating a file in it is refused.
        fs::permissions(m_home + "/.config/caja/scripts",
                        fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(SetShellMenu(true, m_program, m_home));
        EXPECT_EQ(FilesUnder(m_home + "/.config/caja"), std::set<std::string>{});
    }
}

TEST_F(ShellMenuTest, WithoutArgumentsUsesHomeAndTheRunningProgram) {
    ASSERT_TRUE(SetShellMenu(true));
    // The home folder comes from the fixture's HOME and the program is this test binary. The
    // launcher must name it in shell quotes and pass on its own arguments unchanged.
    EXPECT_NE(ReadAll(m_launcher).find("exec " + QuoteForShell(GetExeFileName()) + " \"$@\""),
              std::string::npos);
    EXPECT_TRUE(SetShellMenu(false));
    EXPECT_EQ(FilesUnder(m_home), std::set<std::string>{});
}

// Kills the process it holds (by its id) and reaps it when it goes out of scope.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ~ChildProcess() {
        // kill takes 0 as the caller's whole process group and -1 as all processes it may signal,
        // so an id that is not positive must not reach it.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would kill and reap the same id a second time, when the system may already have given
    // it to another process.
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    std::string ExeLink() const { return "/proc/" + std::to_string(m_pid) + "/exe"; }

private:
    pid_t m_pid;
};

// A program file replaced or removed while it runs, as a package upgrade does
// it, seen through the kernel's own /proc/PID/exe of a running program.
TEST_F(ShellMenuTest, AProgramReplacedWhileItRunsIsNamedByItsNewFileOrNotAtAll) {
    // A real program is needed here, because for a script /proc/PID/exe names the interpreter.
    const std::string sleeper = fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep";
    auto install = [&](const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(sleeper, path, fs::copy_options::overwrite_existing);
        ::chmod(path.c_str(), 0755);
    };
    const auto remove = [](const std::string& path) { fs::remove(path); };
    // As dpkg does: the new file beside the old one, renamed over it.
    const auto replace = [&](const std::string& path) {
        // Linux refuses to write into the file of a running program, so the new bytes go to a file
        // beside it. The rename gives the path a new file while the process keeps the old one.
        install(path + ".new");
        fs::rename(path + ".new", path);
    };
    struct Row {
        const char* name;
        std::string program;
        std::function<void(const std::string&)> change; // none: left alone
        bool stands;                                    // a program file is at the path afterwards
    };
    // The last three rows end in the very text the kernel appends. A replaced "q (deleted)" reads
    // as "q (deleted) (deleted)", so just one suffix may come off, while the untouched one must
    // keep its name whole.
    const Row rows[] = {
        {"left alone", m_dir.File("bin 1/quorbix"), nullptr, true},
        {"replaced (upgrade)", m_dir.File("bin 2/quorbix"), replace, true},
        {"removed", m_dir.File("bin 3/quorbix"), remove, false},
        {"name ending in ' (deleted)', left alone", m_dir.File("bin 4/q (deleted)"), nullptr, true},
        {"name ending in ' (deleted)', replaced", m_dir.File("bin 5/q (deleted)"), replace, true},
        {"name ending in ' (deleted)', removed", m_dir.File("bin 6/q (deleted)"), remove, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        install(row.program);
        // The copy of sleep is told to wait 60 seconds, which keeps the process and its exe link
        // alive through the checks; the row does not wait for it to end.
        char* const argv[] = {const_cast<char*>(row.program.c_str()), const_cast<char*>("60"),
                              nullptr};
        pid_t pid = -1;
        // posix_spawn returns once the program runs, so its exe link is set.
        ASSERT_EQ(::posix_spawn(&pid, row.program.c_str(), nullptr, nullptr, argv, environ), 0);
        // Takes charge of the process before the next ASSERT, which would leave the function at
        // once and otherwise let the process run on.
        ChildProcess child(pid);
        ASSERT_EQ(ReadLinkTarget(child.ExeLink()), row.program);

        if (row.change) {
            row.change(row.program);
            EXPECT_EQ(ReadLinkTarget(child.ExeLink()), row.program + " (deleted)")
                << "the kernel's own name for the old file";
        }
        const std::string exe = GetExeFileName(child.ExeLink());
        // After an upgrade the path names the new file, which is what the menu should start. After
        // a removal no file is there, so the answer is empty.
        EXPECT_EQ(exe, row.stands ? row.program : "");

        // What "保存" does with it: a launcher that starts the file at the
        // path, or nothing at all and false.
        EXPECT_EQ(SetShellMenu(true, exe, m_home), row.stands);
        if (row.stands) {
            EXPECT_NE(ReadAll(m_launcher).find("exec " + QuoteForShell(row.program) + " \"$@\""),
                      std::string::npos);
        } else {
            EXPECT_EQ(FilesUnder(m_home), std::set<std::string>{});
        }
        // Leaves the home clean for the next row. exe is empty after a removal, which shows that
        // switching off needs no program path.
        EXPECT_TRUE(SetShellMenu(false, exe, m_home));
    }
}

TEST(GetExeFileName, GivesTheWholeProgramPath) {
    const std::string self = GetExeFileName();
    EXPECT_EQ(self, fs::read_symlink("/proc/self/exe").string());
    // Holds only while the test binary is called core_tests, so renaming it means changing this
    // line.
    EXPECT_EQ(fs::path(self).filename(), "core_tests");

    TempDir dir;
    // The target comes to 411 characters, and each folder name stays below the usual limit of 255.
    // Nothing exists at that path: the link's text alone is read.
    const std::string longTarget = "/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/" +
                                   std::string(100, 'c') + "/program";
    fs::create_symlink(longTarget, dir.File("exe"));
    EXPECT_EQ(GetExeFileName(dir.File("exe")), longTarget) << "no cut at 260 characters";
    // A link that cannot be read gives an empty path, which SetShellMenu refuses when asked to add
    // the entries.
    EXPECT_EQ(GetExeFileName(dir.File("missing")), "");
}
