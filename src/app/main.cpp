// Entry of the program: the main window is the whole program.
#include "gui/main/frm_Main.h"
#include "gui/toolkit/UiTranslator.h"
#include "platform/UiLanguage.h"
#include "settings/mod_Config.h"

#include "Version.h"

#include <QApplication>
#include <QIcon>

#include <clocale>
#include <string>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QApplication app(argc, argv);
    // The built-in pictures live in the GUI library; a static library's
    // resources are linked in only when asked for by name.
    Q_INIT_RESOURCE(icons);
    // The user's language, from the locale, before the first window is built.
    const UiTranslator translation(UiLanguageFromEnvironment());
    QApplication::setApplicationName(QStringLiteral(QUORBIX_TITLE));
    QApplication::setApplicationVersion(QStringLiteral(QUORBIX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.quorbix.Quorbix"));
    // The installed theme icon where there is one, else the built-in pictures.
    QIcon builtIn;
    for (const char* size : {"16", "32", "48", "256"})
        builtIn.addFile(QStringLiteral(":/icons/quorbix-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quorbix.Quorbix"), builtIn));

    // The shell has split the command line; the program takes it whole, as
    // one path. The arguments stay the bytes they are.
    const std::string commandLine = JoinArguments(argc, argv);
    frm_Main window(commandLine, IniFilePath(ProgramFolder()));
    window.Start();
    // A session that ended while the command-line file was hashed has
    // already closed the window.
    if (window.IsClosed())
        return 0;
    return app.exec();
}
