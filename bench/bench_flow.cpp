// quorbix_bench_flow FILE [--md N] [--sha N]
// Times the program's real file flow: a main window on the offscreen
// platform hashes FILE through ShellCalcFileHash, as a drop or the open
// button would, while a 5 ms timer on the GUI thread records the longest
// gap between its ticks (the window's longest stall). Prints:
//   flow MD5 SHA1 CRC32 wall 1.234 s cpu 2.345 s stall 4.1 ms
// then the three values. Exit status 1 when a value is "None".
#include "FileBenchArgs.h"
#include "ScratchFolder.h"
#include "gui/main/frm_Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double CpuNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string Field(QWidget& window, const char* name) {
    auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    return field ? field->text().toStdString() : std::string("?");
}

std::string Label(QWidget& window, const char* name) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text().toStdString() : std::string("?");
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::optional<FileBenchArgs> args = ParseFileBenchArgs(argc, argv, "quorbix_bench_flow");
    if (!args)
        return 2;
    const std::string& path = args->path;
    const std::int32_t md = args->md;
    const std::int32_t sha = args->sha;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    ScratchFolder scratch;
    const std::string ini = scratch.File("Set.ini");
    std::ofstream(ini) << "[Set]\nMDHashType=" << md << "\nSHAHashType=" << sha
                       << "\nAlwaysOnTop=0\n";
    frm_Main window("", ini);
    window.Start();
    QCoreApplication::processEvents();

    // The longest time the GUI thread went without serving its timer.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    const double cpuStart = CpuNow();
    clock.start();
    ticker.start();
    const bool hashed = window.ShellCalcFileHash(path);
    // The call returns at once; the results are shown when the busy flag falls.
    while (window.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    const double cpu = CpuNow() - cpuStart;
    longestGap = std::max(longestGap, end - lastTick);
    if (!hashed) {
        std::fprintf(stderr, "no such file: %s\n", path.c_str());
        return 1;
    }

    const std::string mdName = Label(window, "lblMain(0)");
    const std::string shaName = Label(window, "lblMain(1)");
    std::printf("flow %s %s CRC32 wall %.3f s cpu %.3f s stall %.1f ms\n", mdName.c_str(),
                shaName.c_str(), static_cast<double>(end) * 1e-9, cpu,
                static_cast<double>(longestGap) * 1e-6);
    const std::string values[] = {Field(window, "txtMd5"), Field(window, "txtSha1"),
                                  Field(window, "txtCrc32")};
    std::printf("%-7s %s\n%-7s %s\n%-7s %s\n", mdName.c_str(), values[0].c_str(), shaName.c_str(),
                values[1].c_str(), "CRC32", values[2].c_str());
    return std::any_of(std::begin(values), std::end(values),
                       [](const std::string& v) { return v == "None"; })
               ? 1
               : 0;
}
