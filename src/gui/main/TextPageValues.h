#pragma once
#include "workflow/TextDigestCache.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

struct AppState;
class TextInputBox;

// The text page's values: the digest cache of the box's text, fed with every
// change of the box as it happens, and the page caption that counts the
// text's bytes and characters.
class TextPageValues {
    Q_DECLARE_TR_FUNCTIONS(TextPageValues)

public:
    // Follows every edit of `box`.
    explicit TextPageValues(TextInputBox* box);
    ~TextPageValues();
    TextPageValues(const TextPageValues&) = delete;
    TextPageValues& operator=(const TextPageValues&) = delete;

    // The values of the box's text under the settings (code page, byte mode,
    // algorithms), computing only what changed since the last call.
    const TextDigestCache::Values& Compute(const AppState& state, bool bUnicodeText);
    // "计算字符串哈希 [3字节,3字]": each count in its own words, so that each
    // can take the plural form the language gives it.
    static QString Caption(const TextDigestCache::Values& values);

private:
    TextInputBox* m_box;
    std::unique_ptr<TextDigestCache> m_cache;
};
