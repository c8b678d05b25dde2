/*
 * Turns the argument words into a LaunchLine and produces the texts the program says on a
 * terminal. ReadLaunchLine reads the options first, because the action and the index they yield
 * steer the joining of the words and the search for files. AnswerInformation prints help or
 * version text and gives an exit status, while ComplaintOfList only builds its line and status and
 * leaves the printing to its caller. The help is put together on each call from fixed parts in one
 * language and a wrapped list of names.
 */
#include "settings/LaunchLine.h"

#include "platform/ErrorText.h"
#include "platform/mod_Main.h"

#include "Version.h"

#include <cerrno>
#include <cstdio>

namespace {

// The help in two parts: the algorithms' names go between them, from the
// table, so that a new row is named without a word written here.
struct HelpParts {
    // Both tables below fill these three by position. They share one type, so a change of order
    // here would compile and silently scramble the help.
    const char* before;
    const char* algorithmsHeading;
    const char* after;
};

// Adjacent literals join into one string, so only a comma outside the quotes moves on to the next
// part.
const HelpParts kEnglishHelp = {
    "Usage: quorbix [--] [FILE]\n"
    "  or:  quorbix [--] FILE FILE... | FOLDER\n"
    "  or:  quorbix --check LIST\n"
    "  or:  quorbix -h | --help | --version\n"
    "Show the digests and the CRC-32 of files in a window, or of text typed into it.\n"
    "\n"
    "  quorbix FILE          one file: the main window shows its values. The whole\n"
    "                        command line names it; when it does not name an\n"
    "                        existing file exactly as given, double quotes are\n"
    "                        removed and blanks at its ends trimmed. A name without\n"
    "                        a slash is looked up in the current folder, then in\n"
    "                        the program's folder.\n"
    "  quorbix FILE FILE...  several existing files and folders, or one folder: a\n"
    "  quorbix FOLDER        file list window reads them all (the files of a folder\n"
    "                        recursively) and checks each file against the checksum\n"
    "                        lists beside it.\n"
    "  quorbix --check LIST  a file list window checks every file the checksum list\n"
    "                        (SHA256SUMS, MD5SUMS, x.iso.sha256, ...) names.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         end the options: what follows is the file's name\n"
    "\n",
    "Algorithms, for the window's rows and in checksum lists:\n",
    "\n"
    "Options count only in first place. Settings are kept in\n"
    "$XDG_CONFIG_HOME/quorbix/Set.ini (~/.config/quorbix/Set.ini), or in a\n"
    "Set.ini beside the program when one stands there.\n",
};

const HelpParts kChineseHelp = {
    "用法：quorbix [--] [文件]\n"
    "  或：quorbix [--] 文件 文件... | 文件夹\n"
    "  或：quorbix --check 清单\n"
    "  或：quorbix -h | --help | --version\n"
    "在窗口中显示文件的摘要和 CRC-32，或在窗口中输入的文字的摘要和 CRC-32。\n"
    "\n"
    "  quorbix 文件          一个文件：主窗口显示它的值。整个命令行就是文件名；\n"
    "                        按原样找不到文件时，去掉其中的双引号和首尾的空格。\n"
    "                        不含斜杠的名字先在当前文件夹中查找，再在程序所在的\n"
    "                        文件夹中查找。\n"
    "  quorbix 文件 文件...  几个已有的文件和文件夹，或一个文件夹：文件列表窗口\n"
    "  quorbix 文件夹        读取全部文件（文件夹中的文件逐层读取），并用旁边的\n"
    "                        校验清单核对每个文件。\n"
    "  quorbix --check 清单  文件列表窗口核对校验清单（SHA256SUMS、MD5SUMS、\n"
    "                        x.iso.sha256 等）列出的每个文件。\n"
    "\n"
    "  -h, --help     显示本帮助并退出\n"
    "      --version  显示版本并退出\n"
    "      --         结束选项：其后是文件名\n"
    "\n",
    "算法（用于窗口的各行和校验清单）：\n",
    "\n"
    "选项只在第一个位置有效。设置保存在 $XDG_CONFIG_HOME/quorbix/Set.ini\n"
    "（~/.config/quorbix/Set.ini）；程序旁有 Set.ini 时，保存在那里。\n",
};

// Joined by the preprocessor's output alone, so each macro must expand to a string literal.
const char kVersion[] = QUORBIX_TITLE " " QUORBIX_VERSION "\n" QUORBIX_COPYRIGHT "\n";

// The names, indented and separated by commas, in lines that fit a terminal
// of 80 columns; a name is never split.
std::string NameLines(std::span<const std::string_view> names) {
    // One column short of 80. Lengths are counted in bytes, which equal columns only for ASCII
    // names.
    constexpr std::size_t kWidth = 79;
    const std::string indent = "  ";
    std::string lines;
    std::string line = indent;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string word(names[i]);
        // The comma joins the word before measuring, so it counts towards the width and cannot
        // start a line.
        if (i + 1 < names.size())
            word += ',';
        // With 70 bytes in the line, a word of 8 makes 79 and stays; one of 9 makes 80 and wraps.
        // A line holding only the indent takes any word, however long, so no blank line comes out.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
            lines += line + '\n';
            line = indent;
        }
        if (line.size() > indent.size())
            line += ' ';
        line += word;
    }
    // The loop writes a line only when the next word overflows it, so the last is still pending
    // here. With no names the result is empty.
    if (line.size() > indent.size())
        lines += line + '\n';
    return lines;
}

} // namespace

// The header's extern declaration gives this constant external linkage; a namespace-level const
// would otherwise be local to this source.
const char kNoDisplayLine[] = "quorbix: no display to open a window on; set DISPLAY or "
                              "WAYLAND_DISPLAY to a running one, or run it from a desktop "
                              "session\n";

LaunchLine ReadLaunchLine(int wordCount, const char* const* words) {
    LaunchLine line;
    // Index 1 skips the program's name in words[0].
    int firstPath = 1;
    line.action = ReadOptions(wordCount, words, firstPath);
    // The shell has split the command line; the program takes it whole, as
    // one path. The arguments stay the bytes they are.
    line.commandLine = JoinArguments(wordCount, words, firstPath);
    // Other actions leave with commandLine filled but cmdFile and paths empty, so no file is
    // looked up for them.
    if (line.action != CommandLineAction::OpenWindow)
        return line;
    // Must come before the list of paths, which takes cmdFile as an input.
    line.cmdFile = CommandLineFile(line.commandLine, CurrentFolder(), ProgramFolder());
    line.paths = CommandLineFileList(wordCount, words, firstPath, line.commandLine, line.cmdFile);
    return line;
}

std::string HelpText(UiLanguage language, std::span<const std::string_view> algorithms) {
    const HelpParts& parts = language == UiLanguage::Chinese ? kChineseHelp : kEnglishHelp;
    return std::string(parts.before) + parts.algorithmsHeading + NameLines(algorithms) +
           parts.after;
}

std::optional<int> AnswerInformation(CommandLineAction action,
                                     std::span<const std::string_view> algorithms) {
    // An empty result means "carry on", which differs from 0, a finished and successful answer.
    if (action != CommandLineAction::ShowHelp && action != CommandLineAction::ShowVersion)
        return std::nullopt;
    const std::string text = action == CommandLineAction::ShowHelp
                                 ? HelpText(UiLanguageFromEnvironment(), algorithms)
                                 : std::string(kVersion);
    std::fputs(text.c_str(), stdout);
    // A full disk or a closed pipe is a failure, as for any other tool.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorbix: write error: %s\n", ErrorText(errno).c_str());
        return 1;
    }
    return 0;
}

CheckListComplaint ComplaintOfList(const std::string& listPath, CheckListFault fault, int error,
                                   std::uint64_t limit) {
    // Decided before the fault is looked at, so the other arguments do not matter when no list is
    // named.
    if (listPath.empty())
        return {"quorbix: --check needs a checksum list\n", 2};
    std::string reason;
    switch (fault) {
    case CheckListFault::None:
    case CheckListFault::Unreadable:
        // An error of 0 names no cause, so a fixed phrase stands in for the system's text.
        reason = error != 0 ? ErrorText(error) : "cannot be read";
        break;
    case CheckListFault::Folder:
        reason = "is a folder, not a checksum list";
        break;
    case CheckListFault::NotRegular:
        reason = "is not a regular file";
        break;
    case CheckListFault::TooLarge:
        // The shift divides by 1048576 and rounds down: 67108864 bytes reads as 64 MiB, 1572864 as
        // 1 MiB, and anything under one MiB as 0.
        reason = "is larger than a checksum list may be (" + std::to_string(limit >> 20) + " MiB)";
        break;
    case CheckListFault::NoChecksumLines:
        reason = "no checksum lines";
        break;
    }
    return {"quorbix: " + listPath + ": " + reason + "\n", 1};
}
