#pragma once
// What the main-window tests share: a window on a Set.ini of their own, the
// user-facing seams replaced, controls found by their designed names, drops
// made of real drag-and-drop events, and a progress tap that can act in the
// middle of a file run.
#include "engines/DigestAlgorithm.h"
#include "engines/mod_Hash.h"
#include "gui/main/ProgressBand.h"
#include "gui/main/frm_Main.h"
#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/UiSeams.h"
#include "settings/CommandLine.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Clipboard, message boxes and the open dialog without a user.
class FakeSeams : public UiSeams {
public:
    FakeSeams() { UiSeams::Install(this); }
    ~FakeSeams() override { UiSeams::Install(nullptr); }
    FakeSeams(const FakeSeams&) = delete;
    FakeSeams& operator=(const FakeSeams&) = delete;

    void MessageBox(QWidget*, const QString& text, const QString& title) override {
        messages.push_back(title + QStringLiteral("|") + text);
    }
    QString OpenFileDialog(QWidget*, const QString& title) override {
        openTitles.push_back(title);
        return openResult;
    }
    QString SaveFileDialog(QWidget*, const QString& title, const QString& suggested) override {
        saveTitles.push_back(title);
        saveSuggested = suggested;
        saveOffers.push_back(suggested);
        if (!saveResults.empty()) {
            const QString result = saveResults.front();
            saveResults.pop_front();
            return result;
        }
        return saveResult;
    }
    int Choose(QWidget*, const QString&, const QString& text, const QStringList&) override {
        questions.push_back(text);
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return choice;
    }
    bool OpenUrl(const QUrl&) override { return true; }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }

    QString clipboard;
    QString openResult;
    std::vector<QString> messages;
    std::vector<QString> openTitles;
    QString saveResult;
    QString saveSuggested;
    std::vector<QString> saveOffers; // every name the save dialog offered
    std::deque<QString> saveResults; // chosen in turn before saveResult
    std::vector<QString> saveTitles;
    std::vector<QString> questions;
    std::deque<int> answers; // given in turn, before `choice`
    int choice = -1;         // the answer to every question: Cancel
};

// What the progress band does on screen, one line a call, so tests can assert
// the exact sequence the design shows: "caption 计算MD5" (the caption as
// shown), "clear", "repaint", "box 2887.5", "fill", "pump".
class RecordingTap : public IProgressTap {
public:
    void SetCaption(const std::string& shownUtf8) override {
        calls.push_back("caption " + shownUtf8);
    }
    void Clear() override { calls.push_back("clear"); }
    void Repaint() override { calls.push_back("repaint"); }
    void DrawBox(double xTwips) override {
        std::ostringstream line;
        line << "box " << xTwips;
        calls.push_back(line.str());
    }
    void FillProgress() override { calls.push_back("fill"); }
    void Pump() override { calls.push_back("pump"); }

    std::vector<std::string> calls;
};

// A recording tap that can act at the first clear, caption or pump of a run:
// "during a run"; or at the n-th time a given call is recorded ("box 1925",
// "caption 计算SHA"). Each action runs once.
class ActingProgress : public RecordingTap {
public:
    void Clear() override {
        RecordingTap::Clear();
        RunOnce(onFirstClear);
        ActAt();
    }
    void SetCaption(const std::string& utf8Caption) override {
        RecordingTap::SetCaption(utf8Caption);
        RunOnce(onFirstCaption);
        ActAt();
    }
    void Repaint() override {
        RecordingTap::Repaint();
        ActAt();
    }
    void DrawBox(double xTwips) override {
        RecordingTap::DrawBox(xTwips);
        ActAt();
    }
    void FillProgress() override {
        RecordingTap::FillProgress();
        ActAt();
    }
    void Pump() override {
        RecordingTap::Pump();
        RunOnce(onFirstPump);
        ActAt();
    }
    // Runs `action` right after `call` has been recorded for the n-th time
    // (counting from 1, over everything recorded so far).
    void At(const std::string& call, int occurrence, std::function<void()> action) {
        m_at.push_back({call, occurrence, std::move(action)});
    }
    // Forgets every action that has not run yet.
    void ClearActions() {
        m_at.clear();
        onFirstClear = onFirstCaption = onFirstPump = nullptr;
    }
    // Step 5 clears the bar after the existence check and before the size is read.
    std::function<void()> onFirstClear;
    // The first pass's caption comes after the size and times are read.
    std::function<void()> onFirstCaption;
    std::function<void()> onFirstPump;

private:
    struct Trigger {
        std::string call;
        int occurrence;
        std::function<void()> action;
    };
    static void RunOnce(std::function<void()>& action) {
        if (action) {
            auto run = std::move(action);
            action = nullptr;
            run();
        }
    }
    void ActAt() {
        const std::string& last = calls.back();
        for (Trigger& trigger : m_at)
            if (trigger.action && trigger.call == last &&
                std::count(calls.begin(), calls.end(), last) == trigger.occurrence)
                RunOnce(trigger.action);
    }
    std::vector<Trigger> m_at;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The progress calls of one pass: caption, clear, repaint, what comes
// between, and the fill.
inline std::vector<std::string> Pass(const std::string& caption, std::vector<std::string> middle) {
    std::vector<std::string> calls = {"caption " + caption, "clear", "repaint"};
    calls.insert(calls.end(), middle.begin(), middle.end());
    calls.push_back("fill");
    return calls;
}

// The progress calls of a whole file run: the clear of step 5, the three
// passes, "完成".
inline std::vector<std::string> WholeRun(std::vector<std::string> md, std::vector<std::string> sha,
                                         std::vector<std::string> crc) {
    std::vector<std::string> calls = {"clear"};
    for (auto* pass : {&md, &sha, &crc})
        calls.insert(calls.end(), pass->begin(), pass->end());
    calls.push_back("caption 完成");
    return calls;
}

inline std::string Digest(HashRow row, int index, const std::string& path) {
    const std::string bytes = ReadFile(path);
    return HashBytes(SelectDigest(row, index), bytes.data(), bytes.size());
}

template <typename Control> Control* Find(QWidget& window, const QString& name) {
    auto* control = window.findChild<Control*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

inline QString Text(QWidget& window, const QString& name) {
    QObject* control = window.findChild<QObject*>(name);
    if (auto* field = qobject_cast<QLineEdit*>(control))
        return field->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        return frame->title();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        return box->toPlainText();
    ADD_FAILURE() << "no control " << name.toStdString();
    return {};
}

inline void Click(QWidget& window, const QString& name) {
    if (auto* button = Find<QAbstractButton>(window, name))
        button->click();
}

inline ProgressBar& Bar(QWidget& window) {
    return *window.findChild<ProgressBar*>(QStringLiteral("picProgress"));
}

// Everything a user can see change: the captions, the fields, the page in
// front, the text and the bar.
inline std::string Snapshot(frm_Main& window) {
    std::ostringstream out;
    for (const char* name : {"txtMd5", "txtSha1", "txtCrc32", "txtFileName", "txtCreateTime",
                             "txtModifyTime", "fraCalcFile", "fraCalcText", "lblProgress",
                             "cmdType", "lblMain(0)", "lblMain(1)", "txtString"})
        out << name << '=' << Text(window, QString::fromLatin1(name)).toStdString() << '\n';
    out << "textPage=" << window.findChild<QWidget*>(QStringLiteral("fraCalcText"))->isVisible()
        << " bar=" << Bar(window).FilledTo() << '\n';
    return out.str();
}

// A snapshot without the lines that begin with one of `prefixes`.
inline std::string Without(const std::string& snapshot, const std::vector<std::string>& prefixes) {
    std::istringstream in(snapshot);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        bool drop = false;
        for (const std::string& prefix : prefixes)
            drop = drop || line.rfind(prefix, 0) == 0;
        if (!drop)
            kept += line + '\n';
    }
    return kept;
}

// A file:// URL that carries the path's exact bytes.
inline QUrl FileUrl(const std::string& path) {
    return QUrl::fromEncoded(QByteArray("file://") +
                             QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// A drag over `target` and the drop of `urls` there, as the window system
// delivers them.
inline void DropUrls(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// File work runs on worker threads and every call that starts it returns at
// once: this lets the window's events run until the work has ended (or a
// generous limit has passed, so a fault fails the test instead of hanging it).
inline void Settle(frm_Main& window) {
    QElapsedTimer clock;
    clock.start();
    while (window.Busy() && clock.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(window.Busy()) << "the file work did not end";
}

// The file list windows that drops opened, by their name; each deletes
// itself once closed.
inline int ListWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->objectName() == QStringLiteral("frm_List") && widget->isVisible();
    return count;
}
inline void CloseListWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("frm_List"))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window on its own Set.ini in a temporary folder, set up as at start-up.
class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override { CloseListWindows(); }

    // The command line is resolved as the program's entry resolves it.
    frm_Main& Open(const std::string& commandLine = {}, bool start = true) {
        window = std::make_unique<frm_Main>(
            CommandLineFile(commandLine, CurrentFolder(), ProgramFolder()), IniPath());
        window->SetProgressTap(&progress);
        window->SetDialogRunner([this](QDialog& dialog) {
            dialogsRun.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        });
        if (start) {
            window->Start();
            Settle(*window);
        }
        return *window;
    }
    std::string IniPath() const { return dir.File("Set.ini"); }
    // Chooses a row's algorithm from its menu, as a click on the item does.
    void Choose(HashRow row, int index) {
        const QString item = QStringLiteral("%1(%2)").arg(
            row == HashRow::MD ? QStringLiteral("mnuMDType") : QStringLiteral("mnuSHAType"));
        Find<QAction>(*window, item.arg(index))->trigger();
    }
    void WriteIni(const std::string& text) const { dir.Write("Set.ini", text); }

    TempDir dir;
    FakeSeams seams;
    ActingProgress progress;
    std::vector<QString> dialogsRun;
    std::unique_ptr<frm_Main> window;
};
