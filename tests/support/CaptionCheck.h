#pragma once
// Checks that a form shows every caption whole, in whatever language and
// font it was built: labels fit their size, stay inside the box they lie in
// and are covered by no sibling; button, option and frame captions fit their
// controls. And a check that a text holds no CJK character.
#include "platform/UiLanguage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

#include <string>

namespace caption_check {

inline std::string NameOf(const QWidget* control) {
    return control->objectName().isEmpty() ? control->metaObject()->className()
                                           : control->objectName().toStdString();
}

inline void ExpectLabelWhole(const QLabel* label) {
    SCOPED_TRACE(NameOf(label) + " \"" + label->text().toStdString() + "\"");
    const QRect geometry = label->geometry();
    EXPECT_GE(geometry.width(), label->sizeHint().width());
    EXPECT_GE(geometry.height(), label->fontMetrics().height());
    const QWidget* box = label->parentWidget();
    // Inside the box; a frame's outermost pixel is its edge.
    const int edge = qobject_cast<const QGroupBox*>(box) ? 1 : 0;
    EXPECT_GE(geometry.left(), edge);
    EXPECT_LE(geometry.right(), box->width() - 1 - edge);
    EXPECT_LE(geometry.bottom(), box->height() - 1 - edge);
    const QRect text(geometry.topLeft(), label->sizeHint().boundedTo(geometry.size()));
    for (const QObject* object : box->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (sibling && sibling != label && sibling->isVisibleTo(box)) {
            SCOPED_TRACE("covered by " + NameOf(sibling));
            EXPECT_FALSE(text.intersects(sibling->geometry()));
        }
    }
}

inline void ExpectButtonWhole(const QAbstractButton* button) {
    SCOPED_TRACE(NameOf(button) + " \"" + button->text().toStdString() + "\"");
    // The room the style leaves the caption: inside a push button's edge and
    // padding, right of an option's circle or a check box's box.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room.width());
    EXPECT_LE(room.right(), button->width() - 1);
}

inline void ExpectFrameTitleWhole(const QGroupBox* frame) {
    SCOPED_TRACE(NameOf(frame) + " \"" + frame->title().toStdString() + "\"");
    EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()) + 8, frame->width());
}

// Every caption of the form's shown controls (hidden ones when asked: a page
// that is not in front).
inline void ExpectEveryCaptionWhole(const QWidget* form, bool includeHidden = false) {
    for (const QWidget* control : form->findChildren<const QWidget*>()) {
        if (!includeHidden && !control->isVisibleTo(form))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (!label->text().isEmpty())
                ExpectLabelWhole(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            if (!button->text().isEmpty())
                ExpectButtonWhole(button);
        } else if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
            if (!frame->title().isEmpty())
                ExpectFrameTitleWhole(frame);
        }
    }
}

// Han ideographs, kana, hangul and the CJK punctuation and full-width forms.
inline bool HasCjk(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
            (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
            (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate())
            return true;
    }
    return false;
}

inline std::string LanguageName(const ::testing::TestParamInfo<UiLanguage>& info) {
    return info.param == UiLanguage::Chinese ? "Chinese" : "English";
}

} // namespace caption_check
