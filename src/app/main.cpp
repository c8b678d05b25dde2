// Entry of the program: the main window is the whole program.
#include "app/frm_Main.h"
#include "settings/mod_Config.h"

#include "Version.h"

#include <QApplication>

#include <clocale>
#include <string>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(QUORBIX_TITLE));
    QApplication::setApplicationVersion(QStringLiteral(QUORBIX_VERSION));

    // The shell has split the command line; the program takes it whole, as
    // one path. The arguments stay the bytes they are.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    frm_Main window(commandLine, IniFilePath(ProgramFolder()));
    window.Start();
    // A session that ended while the command-line file was hashed has
    // already closed the window.
    if (window.IsClosed())
        return 0;
    return app.exec();
}
