/*
 * Turns the words of the command line into a LaunchLine and answers the requests that need only
 * the terminal. ReadLaunchLine has the options read first, since they decide where the path
 * begins, then joins the rest and, only when a window is to open, resolves it against the folders.
 * The action it stores is what AnswerInformation takes, and that function touches nothing but
 * stdout and stderr.
 */
#include "settings/LaunchLine.h"

#include "platform/mod_Main.h"

#include "Version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kHelp[] = "Usage: quorbix [--] [FILE]\n"
                     "  or:  quorbix [--] FILE FILE... | FOLDER\n"
                     "  or:  quorbix --check LIST\n"
                     "  or:  quorbix -h | --help | --version\n"
                     "Show the MD5, SHA-1 and CRC-32 of FILE in a window (MD4, MD2, SHA-256,\n"
                     "SHA-384 and SHA-512 on request), or of text typed into the window.\n"
                     "\n"
                     "The whole command line names one file. When it does not name an existing\n"
                     "file exactly as given, double quotes are removed and blanks at its ends\n"
                     "trimmed. A name without a slash is looked up in the current folder, then\n"
                     "in the program's folder.\n"
                     "\n"
                     "When the line names no file but a folder, or several existing files and\n"
                     "folders, a file list window reads them all (the files of a folder\n"
                     "recursively) and checks each file against the checksum lists beside it.\n"
                     "\n"
                     "  -h, --help     show this help and exit\n"
                     "      --check LIST  check every file a checksum list (SHA256SUMS,\n"
                     "                 MD5SUMS, ...) names, in a file list window\n"
                     "      --version  show the version and exit\n"
                     "      --         end the options: what follows is the file's name\n"
                     "\n"
                     "Options count only in first place. Settings are kept in\n"
                     "$XDG_CONFIG_HOME/quorbix/Set.ini (~/.config/quorbix/Set.ini), or in a\n"
                     "Set.ini beside the program when one stands there.\n";

// The pieces join at compile time, so the three macros must expand to string literals.
const char kVersion[] = QUORBIX_TITLE " " QUORBIX_VERSION "\n" QUORBIX_COPYRIGHT "\n";

} // namespace

LaunchLine ReadLaunchLine(int wordCount, const char* const* words) {
    LaunchLine line;
    // Word 0 is the program's own name, so the path starts at word 1 unless an option moves it.
    int firstPath = 1;
    line.action = ReadOptions(wordCount, words, firstPath);
    // The shell has split the command line; the program takes it whole, as
    // one path. The arguments stay the bytes they are.
    line.commandLine = JoinArguments(wordCount, words, firstPath);
    // For a checksum list, commandLine already holds the list's name; cmdFile and paths stay
    // empty, and no folder is searched.
    if (line.action != CommandLineAction::OpenWindow)
        return line;
    line.cmdFile = CommandLineFile(line.commandLine, CurrentFolder(), ProgramFolder());
    // This has to follow the line above, because the choice depends on cmdFile. With "a.txt b.txt"
    // typed and no single file of that name, paths receives both words if both exist.
    line.paths = CommandLineFileList(wordCount, words, firstPath, line.commandLine, line.cmdFile);
    return line;
}

// An empty result differs from 0: empty means start-up goes on, 0 means the text was printed and
// the program can exit.
std::optional<int> AnswerInformation(CommandLineAction action) {
    if (action != CommandLineAction::ShowHelp && action != CommandLineAction::ShowVersion)
        return std::nullopt;
    // fputs adds no newline, so both texts end with their own. It may only fill the buffer, so
    // success is known only after the flush below.
    std::fputs(action == CommandLineAction::ShowHelp ? kHelp : kVersion, stdout);
    // A full disk or a closed pipe is a failure, as for any other tool.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorbix: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
