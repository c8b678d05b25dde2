// The windows' side of the program's start, loaded by the program once its
// head start runs: Qt, the language, the icon, then the window the command
// line asks for.
#include "ToolkitStartWatch.h"
#include "engines/DigestAlgorithm.h"
#include "gui/list/frm_List.h"
#include "gui/main/frm_Main.h"
#include "gui/toolkit/AccessibleRoles.h"
#include "gui/toolkit/DisplayServer.h"
#include "gui/toolkit/UiTranslator.h"
#include "platform/RetiredWork.h"
#include "platform/UiLanguage.h"
#include "settings/CommandLine.h"
#include "settings/LaunchLine.h"
#include "settings/mod_Config.h"
#include "workflow/BatchSource.h"
#include "workflow/HeadStart.h"

#include "Version.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Checks a checksum list's files in a file list window; the list's own
// faults are told on the terminal. The program has looked at the list and
// started its run already unless words for Qt stood before it.
int CheckListWindow(const std::string& listPath, HeadStart& start) {
    if (!start.checkList) {
        ChecksumListLook look;
        if (!listPath.empty())
            look = LookAtChecksumList(listPath, CurrentFolder());
        if (listPath.empty() || look.fault != CheckListFault::None) {
            const CheckListComplaint complaint =
                ComplaintOfList(listPath, look.fault, look.error, look.limit);
            std::fputs(complaint.line.c_str(), stderr);
            return complaint.status;
        }
        start.checkList = std::move(look.list);
    }
    if (!start.listRun) {
        LoadSettings(start.settings, start.iniPath);
        start.listRun = BatchRun::OfCheckedList(*start.checkList, start.settings);
    }
    frm_List::OpenChecked(std::move(start.listRun), start.settings, start.iniPath);
    return QApplication::exec();
}

int WindowMain(int argc, char** argv, HeadStart& start) {
    // Qt takes its own options (-platform, -style, ...) out of the arguments
    // it is given; the words after "--" are the file's, whatever they look
    // like, and Qt never sees them.
    const int endOfOptions = EndOfOptionsIndex(argc, argv);
    const std::string& iniPath = start.iniPath;
    std::optional<LaunchLine>& line = start.line;
    AppState& settings = start.settings;
    std::vector<char*> qtArguments(argv, argv + endOfOptions);
    // On a Wayland session the designed window behaviour (on top, centred,
    // dialogs over their owner) needs XWayland; see DisplayServer.h. Qt
    // keeps the words it is given for as long as the application lives.
    std::string platformOption = "-platform";
    std::string platform = PlatformToPrefer();
    if (!platform.empty() && !qtArguments.empty())
        qtArguments.insert(qtArguments.begin() + 1, {platformOption.data(), platform.data()});
    auto qtCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    std::optional<ToolkitStartWatch> watch(std::in_place, start);
    QApplication app(qtCount, qtArguments.data());
    watch.reset();
    std::vector<const char*> words(qtArguments.begin(), qtArguments.begin() + qtCount);
    words.insert(words.end(), argv + endOfOptions, argv + argc);
    if (!line)
        line = ReadLaunchLine(static_cast<int>(words.size()), words.data());
    // Qt's options may have stood before --help.
    if (std::optional<int> status = AnswerInformation(line->action, TableNames()))
        return *status;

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
        return CheckListWindow(line->commandLine, start);
    const std::string& commandLine = line->commandLine;
    const std::string& cmdFile = line->cmdFile;
    // Several files or a folder: a file list window alone.
    if (!line->paths.empty()) {
        if (!start.listRun) {
            LoadSettings(settings, iniPath);
            start.listRun = BatchRun::OfFiles(line->paths, settings);
        }
        frm_List::OpenRun(std::move(start.listRun), settings, iniPath);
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
        window.GiveHeadStart(std::move(start.fileHeadStart));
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

} // namespace

// The built-in pictures live in the GUI library; a static library's
// resources are linked in only when asked for by name, and by their C++ name:
// outside the C entry below.
static void LoadBuiltInPictures() {
    Q_INIT_RESOURCE(icons);
}

// How long the program waits, once its windows have closed (and the main
// window has written the settings), for the runs they let go to end.
constexpr std::chrono::milliseconds kRetiredWorkGrace{300};

extern "C" int QuorbixWindowMain(int argc, char** argv, HeadStart* start) {
    LoadBuiltInPictures();
    const int status = WindowMain(argc, argv, *start);
    // A run a window let go may be stuck in a read of a stalled mount for
    // good. It must neither keep the process alive nor see the static
    // destructors and exit handlers tear down what it still uses: the
    // program then ends here, its output flushed, without running them.
    if (!RetiredWork::WaitEnded(kRetiredWorkGrace)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
