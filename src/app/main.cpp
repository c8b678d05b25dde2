// Entry of the program: the main window is the whole program.
#include "gui/list/frm_List.h"
#include "gui/main/frm_Main.h"
#include "gui/toolkit/AccessibleRoles.h"
#include "gui/toolkit/DisplayServer.h"
#include "gui/toolkit/UiTranslator.h"
#include "platform/UiLanguage.h"
#include "platform/mod_Main.h"
#include "settings/CommandLine.h"
#include "settings/mod_Config.h"
#include "workflow/BatchRun.h"
#include "workflow/BatchSource.h"
#include "workflow/FileHeadStart.h"

#include "Version.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Terminal texts: the program's window speaks the user's language, its
// command line the one of the other command-line tools.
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

const char kVersion[] = QUORBIX_TITLE " " QUORBIX_VERSION "\n" QUORBIX_COPYRIGHT "\n";

// Answers --help and --version on stdout; the exit status, or nothing when
// the command line asks for the window.
std::optional<int> AnswerInformation(CommandLineAction action) {
    if (action != CommandLineAction::ShowHelp && action != CommandLineAction::ShowVersion)
        return std::nullopt;
    std::fputs(action == CommandLineAction::ShowHelp ? kHelp : kVersion, stdout);
    // A full disk or a closed pipe is a failure, as for any other tool.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorbix: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// Checks a checksum list's files in a file list window; the list's own
// faults are told on the terminal.
int CheckListWindow(const std::string& listPath, const std::string& iniPath) {
    if (listPath.empty()) {
        std::fputs("quorbix: --check needs a checksum list\n", stderr);
        return 2;
    }
    int error = 0;
    std::optional<BatchSource> source = BatchFromChecksumList(listPath, CurrentFolder(), error);
    if (!source) {
        std::fprintf(stderr, "quorbix: %s: %s\n", listPath.c_str(),
                     error != 0 ? std::strerror(error) : "no checksum lines");
        return 1;
    }
    AppState state;
    LoadSettings(state, iniPath);
    frm_List::Open(std::move(*source), state);
    return QApplication::exec();
}

// What the command line asks of the window.
struct LaunchLine {
    CommandLineAction action = CommandLineAction::OpenWindow;
    // The words joined: the one file's name, or the checksum list's.
    std::string commandLine;
    // The file the main window opens on.
    std::string cmdFile;
    // Several files or a folder: a file list window instead.
    std::vector<std::string> paths;
};

LaunchLine ReadLaunchLine(int wordCount, const char* const* words) {
    LaunchLine line;
    int firstPath = 1;
    line.action = ReadOptions(wordCount, words, firstPath);
    // The shell has split the command line; the program takes it whole, as
    // one path. The arguments stay the bytes they are.
    line.commandLine = JoinArguments(wordCount, words, firstPath);
    if (line.action != CommandLineAction::OpenWindow)
        return line;
    line.cmdFile = CommandLineFile(line.commandLine, CurrentFolder(), ProgramFolder());
    line.paths = CommandLineFileList(wordCount, words, firstPath, line.commandLine, line.cmdFile);
    return line;
}

// Qt takes out of the words only its own options and their values, and each
// of those begins with a word that begins with "-".
bool NothingForQt(int endOfOptions, const char* const* argv) {
    for (int i = 1; i < endOfOptions; ++i)
        if (argv[i][0] == '-')
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Before anything needs a display: --help works over ssh and in scripts.
    int firstPath = 1;
    if (std::optional<int> status = AnswerInformation(ReadOptions(argc, argv, firstPath)))
        return *status;

    // Qt takes its own options (-platform, -style, ...) out of the arguments
    // it is given; the words after "--" are the file's, whatever they look
    // like, and Qt never sees them.
    const int endOfOptions = EndOfOptionsIndex(argc, argv);
    const std::string iniPath = IniFilePath(ProgramFolder());
    // A line that holds nothing for Qt is read before Qt starts, and the
    // files it names are read while the window is being built: starting Qt
    // takes as long as reading thousands of small files, or tens of
    // megabytes of one.
    std::optional<LaunchLine> line;
    // The file list window's; the main window loads its own.
    AppState settings;
    std::unique_ptr<BatchRun> listRun;
    std::unique_ptr<FileHeadStart> fileHeadStart;
    if (NothingForQt(endOfOptions, argv)) {
        line = ReadLaunchLine(argc, argv);
        if (!line->paths.empty()) {
            LoadSettings(settings, iniPath);
            listRun = BatchRun::OfFiles(line->paths, settings);
            listRun->Start();
        } else if (line->action == CommandLineAction::OpenWindow && FileExists(line->cmdFile)) {
            LoadSettings(settings, iniPath);
            fileHeadStart = std::make_unique<FileHeadStart>(line->cmdFile, settings);
        }
    }

    std::vector<char*> qtArguments(argv, argv + endOfOptions);
    qtArguments.push_back(nullptr);
    int qtCount = endOfOptions;
    // On a Wayland session the designed window behaviour (on top, centred,
    // dialogs over their owner) needs XWayland; see DisplayServer.h.
    PreferXWayland();
    QApplication app(qtCount, qtArguments.data());
    std::vector<const char*> words(qtArguments.begin(), qtArguments.begin() + qtCount);
    words.insert(words.end(), argv + endOfOptions, argv + argc);
    if (!line)
        line = ReadLaunchLine(static_cast<int>(words.size()), words.data());
    // Qt's options may have stood before --help.
    if (std::optional<int> status = AnswerInformation(line->action))
        return *status;

    // The built-in pictures live in the GUI library; a static library's
    // resources are linked in only when asked for by name.
    Q_INIT_RESOURCE(icons);
    // The user's language, from the locale, before the first window is built.
    const UiTranslator translation(UiLanguageFromEnvironment());
    InstallAccessibleRoles();
    QApplication::setApplicationName(QStringLiteral(QUORBIX_TITLE));
    QApplication::setApplicationVersion(QStringLiteral(QUORBIX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.quorbix.Quorbix"));
    // The installed theme icon where there is one, else the built-in pictures.
    // The pictures are read as the PNGs they are: left to find a file's
    // format, Qt loads every image format plugin to ask it first.
    QIcon builtIn;
    for (const char* size : {"16", "32", "48", "256"}) {
        QImageReader picture(QStringLiteral(":/icons/quorbix-%1.png").arg(QLatin1String(size)),
                             "png");
        picture.setAutoDetectImageFormat(false);
        builtIn.addPixmap(QPixmap::fromImage(picture.read()));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quorbix.Quorbix"), builtIn));

    if (line->action == CommandLineAction::CheckList)
        return CheckListWindow(line->commandLine, iniPath);
    const std::string& commandLine = line->commandLine;
    const std::string& cmdFile = line->cmdFile;
    // Several files or a folder: a file list window alone.
    if (!line->paths.empty()) {
        if (!listRun) {
            LoadSettings(settings, iniPath);
            listRun = BatchRun::OfFiles(line->paths, settings);
        }
        frm_List::OpenRun(std::move(listRun), settings);
        return app.exec();
    }
    // The window stays silent about a name that is no file, as designed; the
    // terminal that typed it is told.
    if (const std::string complaint = CommandLineComplaint(commandLine, cmdFile);
        !complaint.empty())
        std::fprintf(stderr, "%s\n", complaint.c_str());

    int status = 0;
    {
        frm_Main window(cmdFile, iniPath);
        window.GiveHeadStart(std::move(fileHeadStart));
        window.Start();
        // A session that ended while the command-line file was hashed has
        // already closed the window.
        if (!window.IsClosed())
            status = app.exec();
        if (window.SettingsOwnerRefused())
            std::fprintf(stderr,
                         "quorbix: settings not saved: '%s' could not be given to the owner of "
                         "its folder\n",
                         iniPath.c_str());
    }
    return status;
}
