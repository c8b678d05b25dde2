// quorbix_bench_text [--mb N] [--codepage NAME]
// Times the text page of the real main window, headless (offscreen
// platform), on a text of N MB (UTF-8 bytes; default 20) of lines of Latin
// and Chinese words, against what the engines alone take for MD5, SHA-1 and
// CRC-32 of the same bytes (the limit: no text page can be quicker):
//   - a paste of the whole text, against the text box's own setPlainText;
//   - one key typed at the end, in both byte modes;
//   - one key typed at the start, in both byte modes;
//   - the GUI thread's longest stall while 100 keys are typed at the end;
//   - what the cache holds beside the text box, against the text's UTF-16 size;
//   - the ways a text box can take a whole text, for the paste to use the fastest.
// Each figure is printed beside its bar, as wall time and as the CPU time of
// the GUI thread (where all of it runs). Ratios and bars are judged on the CPU
// time, which other programs on a shared machine do not stretch; the stall is
// judged on wall time. The exit status is 1 when a bar is missed.
#include "ScratchFolder.h"
#include "engines/Crc32Kernels.h"
#include "engines/DigestAlgorithm.h"
#include "gui/main/frm_Main.h"
#include "gui/toolkit/TextInputBox.h"
#include "gui/toolkit/UiSeams.h"
#include "platform/CodePage.h"
#include "workflow/TextDigestCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

struct Timing {
    double wall = 0; // ms
    double cpu = 0;  // ms of this thread
};

Timing Time(const std::function<void()>& work) {
    const double cpu = ThreadCpuMs();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
            ThreadCpuMs() - cpu};
}

// The run with the median CPU time.
Timing Median(std::vector<Timing> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Timing& a, const Timing& b) { return a.cpu < b.cpu; });
    return runs[runs.size() / 2];
}

Timing Fastest(const std::vector<Timing>& runs) {
    return *std::min_element(runs.begin(), runs.end(),
                             [](const Timing& a, const Timing& b) { return a.cpu < b.cpu; });
}

// Lines of 6 to 13 words, each Latin or Chinese, up to `bytes` UTF-8 bytes.
std::u16string MakeText(std::size_t bytes) {
    static const char16_t* const latin[] = {u"alpha",   u"beta",   u"gamma", u"delta", u"checksum",
                                            u"quorbix", u"window", u"text",  u"hash",  u"value"};
    static const char16_t* const chinese[] = {u"中文", u"计算", u"字符串", u"哈希",
                                              u"文件", u"测试", u"数据",   u"窗口"};
    std::mt19937 random(42);
    std::u16string text;
    std::size_t size = 0;
    while (size < bytes) {
        const unsigned words = 6 + random() % 8;
        for (unsigned w = 0; w < words; ++w) {
            if (w > 0) {
                text += u' ';
                ++size;
            }
            if (random() % 2) {
                const std::u16string word = latin[random() % 10];
                text += word;
                size += word.size();
            } else {
                const std::u16string word = chinese[random() % 8];
                text += word;
                size += 3 * word.size();
            }
        }
        text += u'\n';
        ++size;
    }
    return text;
}

// MD5, SHA-1 and CRC-32 of the bytes with the engines alone.
Timing EngineTime(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return Time([&] {
        unsigned char digest[64];
        for (const HashRow row : {HashRow::MD, HashRow::SHA}) {
            auto context = SelectDigest(row, 0).create();
            context->Update(data, bytes.size());
            context->Final(digest);
        }
        volatile std::uint32_t crc = Crc32Update(0xFFFFFFFFu, data, bytes.size());
        (void)crc;
    });
}

Timing EngineMedian(const std::string& bytes, int runs) {
    std::vector<Timing> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(EngineTime(bytes));
    return Median(times);
}

class Seams : public UiSeams {
public:
    Seams() { UiSeams::Install(this); }
    ~Seams() override { UiSeams::Install(nullptr); }
    Seams(const Seams&) = delete;
    Seams& operator=(const Seams&) = delete;
    void MessageBox(QWidget*, const QString&, const QString&) override {}
    QString OpenFileDialog(QWidget*, const QString&) override { return {}; }
    bool OpenUrl(const QUrl&) override { return true; }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    QString clipboard;
};

int g_missed = 0;

void Figure(const char* what, const Timing& t) {
    std::printf("  %-46s wall %9.3f ms  cpu %9.3f ms\n", what, t.wall, t.cpu);
}

void Bar(const char* what, double figure, const char* unit, double bar, const char* barText) {
    const bool met = figure <= bar;
    if (!met)
        ++g_missed;
    std::printf("  %-46s %9.3f %-2s   bar %-9s %s\n", what, figure, unit, barText,
                met ? "met" : "MISSED");
}

// A text box like txtString, shown, with the same size.
std::unique_ptr<TextInputBox> FreshBox(const QPlainTextEdit& like) {
    auto box = std::make_unique<TextInputBox>();
    box->setFont(like.font());
    box->resize(like.size());
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->show();
    box->setPlainText(QStringLiteral("abc"));
    QCoreApplication::processEvents();
    return box;
}

struct KeyFigures {
    Timing median;
    Timing slowest; // by wall time
};

// Keys typed at the cursor; each timed from the press to the values shown
// (and, with pumpEvents, the painting and whatever else the key causes).
KeyFigures TypeKeys(QPlainTextEdit* box, QLineEdit* md5, int count, bool pumpEvents) {
    std::vector<Timing> times;
    for (int i = 0; i < count; ++i) {
        const QString before = md5 ? md5->text() : QString();
        const Timing t = Time([&] {
            QTest::keyClick(box, static_cast<char>('a' + i % 26));
            if (pumpEvents)
                QCoreApplication::processEvents();
        });
        if (md5 && md5->text() == before)
            std::printf("  (the MD5 field did not change after a key)\n");
        times.push_back(t);
        if (std::getenv("QUORBIX_BENCH_VERBOSE") && t.wall > 2)
            std::printf("    key %d: wall %.3f ms, cpu %.3f ms\n", i, t.wall, t.cpu);
    }
    const Timing slowest =
        *std::max_element(times.begin(), times.end(),
                          [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    return {Median(times), slowest};
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    double megabytes = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mb") == 0)
            megabytes = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--codepage") == 0)
            SetActiveCodePage(argv[i + 1]);
    }
    QApplication app(argc, argv);
    Seams seams;
    ScratchFolder folder;

    const std::u16string text = MakeText(static_cast<std::size_t>(megabytes * 1e6));
    const QString qtext = QString::fromStdU16String(text);
    const std::string ansi = ToAnsi(text);
    const std::string utf16 = ToUtf16Le(text);
    std::printf("text: %.1f MB of Latin and Chinese lines, %zu UTF-16 units, code set %s "
                "(%zu ANSI bytes)\n",
                megabytes, text.size(), ActiveCodePage().c_str(), ansi.size());

    const Timing limitAnsi = EngineMedian(ansi, 5);
    const Timing limitUnicode = EngineMedian(utf16, 5);
    const std::string tail = ansi.substr(ansi.size() - 65536);
    std::vector<Timing> tailTimes;
    for (int i = 0; i < 201; ++i)
        tailTimes.push_back(EngineTime(tail));
    const Timing limitTail = Median(tailTimes);
    std::printf("limit: the engines alone, MD5 + SHA-1 + CRC-32 of the same bytes\n");
    Figure("ANSI bytes", limitAnsi);
    Figure("UTF-16LE bytes", limitUnicode);
    Figure("64 KiB", limitTail);

    frm_Main window("", folder.File("Set.ini"));
    window.Start();
    window.show();
    window.findChild<QPushButton*>(QStringLiteral("cmdType"))->click();
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("txtString"));
    auto* md5 = window.findChild<QLineEdit*>(QStringLiteral("txtMd5"));
    auto* paste = window.findChild<QPushButton*>(QStringLiteral("cmdPaste"));
    auto* clear = window.findChild<QPushButton*>(QStringLiteral("cmdClear"));
    auto* optAnsi = window.findChild<QRadioButton*>(QStringLiteral("optChar(0)"));
    auto* optUnicode = window.findChild<QRadioButton*>(QStringLiteral("optChar(1)"));
    QCoreApplication::processEvents();

    // The first layout of a large text warms Qt's caches; it is not measured.
    FreshBox(*box)->setPlainText(qtext);
    QCoreApplication::processEvents();

    std::printf(
        "ways to set the whole text of a text box that held \"abc\", until shown (fastest of 3)\n");
    struct Way {
        const char* name;
        std::function<void(TextInputBox&)> set;
    };
    const Way ways[] = {
        {"QPlainTextEdit::setPlainText", [&](TextInputBox& b) { b.setPlainText(qtext); }},
        {"document()->setPlainText", [&](TextInputBox& b) { b.document()->setPlainText(qtext); }},
        {"cursor insertText, undo kept",
         [&](TextInputBox& b) {
             QTextCursor cursor(b.document());
             cursor.select(QTextCursor::Document);
             cursor.insertText(qtext);
         }},
        {"cursor insertText, undo off",
         [&](TextInputBox& b) {
             b.document()->setUndoRedoEnabled(false);
             QTextCursor cursor(b.document());
             cursor.select(QTextCursor::Document);
             cursor.insertText(qtext);
             b.document()->setUndoRedoEnabled(true);
         }},
        {"TextInputBox::ReplaceText (the paste)", [&](TextInputBox& b) { b.ReplaceText(qtext); }},
    };
    Timing boxSetPlainText;
    for (const Way& way : ways) {
        std::vector<Timing> times;
        for (int run = 0; run < 3; ++run) {
            auto fresh = FreshBox(*box);
            times.push_back(Time([&] {
                way.set(*fresh);
                QCoreApplication::processEvents();
            }));
        }
        Figure(way.name, Fastest(times));
        if (&way == &ways[0])
            boxSetPlainText = Fastest(times);
    }

    std::printf("paste of the whole text into the window, until its values are shown\n");
    std::vector<Timing> pasteTimes;
    for (int run = 0; run < 3; ++run) {
        clear->click();
        QCoreApplication::processEvents();
        seams.clipboard = qtext;
        const QString before = md5->text();
        pasteTimes.push_back(Time([&] {
            paste->click();
            QCoreApplication::processEvents();
        }));
        if (md5->text() == before)
            std::printf("  (the MD5 field did not change after the paste)\n");
    }
    const Timing pasteTime = Fastest(pasteTimes);
    Figure("paste (fastest of 3)", pasteTime);
    Bar("paste / the box's own setPlainText", pasteTime.cpu / boxSetPlainText.cpu, "x", 1.5,
        "<= 1.5x");

    // The same keys into a lone text box holding the text: what the toolkit
    // itself takes for them, values or not.
    std::vector<KeyFigures> alone;
    {
        auto lone = FreshBox(*box);
        lone->setPlainText(qtext);
        QCoreApplication::processEvents();
        for (int round = 0; round < 2; ++round) {
            lone->moveCursor(QTextCursor::End);
            QTest::keyClick(lone.get(), Qt::Key_Space);
            alone.push_back(TypeKeys(lone.get(), nullptr, 51, false));
            lone->moveCursor(QTextCursor::Start);
            TypeKeys(lone.get(), nullptr, 5, false);
        }
    }

    for (QRadioButton* mode : {optAnsi, optUnicode}) {
        mode->click();
        const bool bUnicode = mode == optUnicode;
        const Timing& limit = bUnicode ? limitUnicode : limitAnsi;
        std::printf("%s mode\n", bUnicode ? "Unicode" : "ANSI");
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Space); // brings the end into view, as a user's first key does
        const KeyFigures end = TypeKeys(box, md5, 51, false);
        Figure("one key at the end (median of 51)", end.median);
        Bar("  cpu, ms", end.median.cpu, "ms", 30, "<= 30 ms");
        Bar("  / limit for a 64 KiB tail", end.median.cpu / limitTail.cpu, "x", 3, "<= 3x");
        Figure("  the slowest of them", end.slowest);
        const KeyFigures& lone = alone[bUnicode ? 1 : 0];
        Figure("  the same keys, the text box alone: median", lone.median);
        Figure("  the same keys, the text box alone: slowest", lone.slowest);
        box->moveCursor(QTextCursor::Start);
        const KeyFigures start = TypeKeys(box, md5, 5, false);
        Figure("one key at the start (median of 5)", start.median);
        Bar("  / limit for the whole text", start.median.cpu / limit.cpu, "x", 1.5, "<= 1.5x");
    }

    optAnsi->click();
    box->moveCursor(QTextCursor::End);
    std::printf("typing 100 keys at the end, each with the events it causes (painting included)\n");
    const KeyFigures stall = TypeKeys(box, md5, 100, true);
    Figure("the longest", stall.slowest);
    Bar("longest stall of the GUI thread, wall", stall.slowest.wall, "ms", 50, "< 50 ms");

    // The cache alone, as the window keeps it: its heap against the text's
    // UTF-16 size, in both byte modes.
    std::printf("memory held by the text cache beside the text box\n");
    for (const bool bUnicode : {false, true}) {
        const std::size_t before = HeapInUse();
        {
            TextDigestCache cache;
            cache.Assign(text);
            cache.Compute({ActiveCodePage(), bUnicode, 0, 0});
            const double ratio =
                static_cast<double>(HeapInUse() - before) / static_cast<double>(text.size() * 2);
            Bar(bUnicode ? "Unicode mode, heap / UTF-16 size" : "ANSI mode, heap / UTF-16 size",
                ratio, "x", 4, "<= 4x");
        }
    }

    window.close();
    std::printf("%s\n", g_missed == 0 ? "every bar met" : "a bar was missed");
    return g_missed == 0 ? 0 : 1;
}
