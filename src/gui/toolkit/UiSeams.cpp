/*
 * Sends dialogs, clipboard access and URL opening through the virtual methods of one current
 * object, reached by Current(). The base class does the real work with Qt, and Install puts
 * another object in its place for later calls of Current(). The dialogs run modally, so their
 * methods return once the user has answered.
 */
#include "gui/toolkit/UiSeams.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {
UiSeams g_realSeams;
UiSeams* g_current = &g_realSeams;
} // namespace

void UiSeams::MessageBox(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString UiSeams::OpenFileDialog(QWidget* owner, const QString& title) {
    return QFileDialog::getOpenFileName(owner, title, QString(),
                                        QCoreApplication::translate("UiSeams", "所有文件 (*)"));
}

QString UiSeams::SaveFileDialog(QWidget* owner, const QString& title, const QString& suggested) {
    return QFileDialog::getSaveFileName(owner, title, suggested,
                                        QCoreApplication::translate("UiSeams", "所有文件 (*)"));
}

int UiSeams::Choose(QWidget* owner, const QString& title, const QString& text,
                    const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, owner);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices) {
        QPushButton* button = box.addButton(choice, QMessageBox::AcceptRole);
        // Named as the program's other controls are, for scripts and screen readers.
        const QString name = QStringLiteral("cmdChoice(%1)").arg(buttons.size());
        button->setObjectName(name);
        button->setAccessibleDescription(name);
        buttons.push_back(button);
    }
    // Enter pressed straight away takes none of the choices.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // The choices share one role, so the clicked button's place in the list tells which was taken.
    // Cancel is not in the list and gives -1, as does a box with no clicked button.
    const auto taken = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return taken == buttons.end() ? -1 : static_cast<int>(taken - buttons.begin());
}

bool UiSeams::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QString UiSeams::ClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void UiSeams::SetClipboardText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

UiSeams& UiSeams::Current() {
    return *g_current;
}

// The pointer is kept without ownership, so the object has to live until another Install replaces
// it.
void UiSeams::Install(UiSeams* seams) {
    g_current = seams ? seams : &g_realSeams;
}
