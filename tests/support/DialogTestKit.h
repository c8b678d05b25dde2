#pragma once
// What the dialog tests share: a seam that records message boxes and URL
// requests instead of showing or opening anything, and a check of a form's
// controls against their designed places and captions.
#include "gui/toolkit/UiSeams.h"
#include "support/DesignPixels.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace dialog_tests {

// Records instead of blocking; the clipboard stays the platform's own.
class RecordingSeams : public UiSeams {
public:
    struct Message {
        QString text;
        QString title;
        QWidget* parent;
    };

    RecordingSeams() { UiSeams::Install(this); }
    ~RecordingSeams() override { UiSeams::Install(nullptr); }
    RecordingSeams(const RecordingSeams&) = delete;
    RecordingSeams& operator=(const RecordingSeams&) = delete;

    void MessageBox(QWidget* parent, const QString& text, const QString& title) override {
        messages.push_back({text, title, parent});
    }
    bool OpenUrl(const QUrl& url) override {
        urls.push_back(url);
        return false; // as when no browser could be started
    }

    std::vector<Message> messages;
    std::vector<QUrl> urls;
};

// One control as designed, in twips.
struct DesignedControl {
    const char* name;
    int left, top, width, height;
    QString caption;
    // An auto-size label may grow to fit its caption in the font at hand.
    bool autoSize = false;
};

inline QString CaptionOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    return QString();
}

// Place, size, caption and the names that scripts and screen readers see.
inline void ExpectControls(const QWidget* form, const std::vector<DesignedControl>& controls) {
    for (const DesignedControl& expected : controls) {
        SCOPED_TRACE(expected.name);
        const auto* control = form->findChild<const QWidget*>(QLatin1String(expected.name));
        ASSERT_NE(control, nullptr);
        // A borderless group of option buttons is no designed container: its
        // buttons' places are those in the container around it.
        QRect geometry = control->geometry();
        if (control->parentWidget()->inherits("RadioGroup"))
            geometry.translate(control->parentWidget()->pos());
        const QSize designed(DesignPx(expected.width), DesignPx(expected.height));
        if (expected.autoSize) {
            // A label that grew in a wider fallback font may shift a few
            // pixels sideways to stay clear of its neighbour, never more.
            EXPECT_EQ(geometry.top(), DesignPx(expected.top));
            EXPECT_NEAR(geometry.left(), DesignPx(expected.left), 8);
            EXPECT_GE(geometry.width(), designed.width());
            EXPECT_GE(geometry.height(), designed.height());
            // The caption is never clipped, nor covered by a sibling.
            EXPECT_GE(geometry.width(), control->sizeHint().width());
            const QRect text(control->geometry().topLeft(),
                             control->sizeHint().boundedTo(geometry.size()));
            for (const QObject* object : control->parentWidget()->children()) {
                const auto* sibling = qobject_cast<const QWidget*>(object);
                if (sibling && sibling != control && sibling->isVisible()) {
                    SCOPED_TRACE(sibling->objectName().toStdString());
                    EXPECT_FALSE(text.intersects(sibling->geometry()));
                }
            }
        } else {
            EXPECT_EQ(geometry.topLeft(), QPoint(DesignPx(expected.left), DesignPx(expected.top)));
            EXPECT_EQ(geometry.size(), designed);
        }
        EXPECT_EQ(CaptionOf(control), expected.caption);
        EXPECT_EQ(control->accessibleDescription(), QLatin1String(expected.name));
        EXPECT_FALSE(control->accessibleName().isEmpty());
        if (!expected.caption.isEmpty()) {
            EXPECT_EQ(control->accessibleName(), expected.caption);
        }
    }
}

// The widgets that Tab visits, in order, starting at `first`.
inline std::vector<QString> TabChain(QWidget* first) {
    std::vector<QString> names;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            names.push_back(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    return names;
}

} // namespace dialog_tests
