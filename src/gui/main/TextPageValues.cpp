#include "gui/main/TextPageValues.h"

#include "gui/toolkit/TextInputBox.h"
#include "platform/CodePage.h"
#include "settings/AppState.h"

#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// The count that picks a plural form; the number shown is always the exact one.
template <typename Count> int PluralCount(Count count) {
    return static_cast<int>(std::clamp<Count>(count, 0, std::numeric_limits<int>::max()));
}

} // namespace

TextPageValues::TextPageValues(TextInputBox* box)
    : m_box(box), m_cache(std::make_unique<TextDigestCache>()) {
    // Each change reaches the cache as it happens; the change event that
    // follows it (textChanged) shows the values.
    QObject::connect(box, &TextInputBox::Edited, box,
                     [cache = m_cache.get()](int position, int removed, const QString& added) {
                         cache->Replace(
                             static_cast<std::size_t>(position), static_cast<std::size_t>(removed),
                             std::u16string_view(reinterpret_cast<const char16_t*>(added.utf16()),
                                                 static_cast<std::size_t>(added.size())));
                     });
}

TextPageValues::~TextPageValues() = default;

const TextDigestCache::Values& TextPageValues::Compute(const AppState& state, bool bUnicodeText) {
    // The cache has seen every change of the box; should it ever have lost
    // step, it takes the whole text again. The raw text keeps no-break
    // spaces as typed; the cache holds every line break as a line feed.
    const auto length = static_cast<std::size_t>(m_box->document()->characterCount() - 1);
    if (m_cache->Size() != length)
        m_cache->Assign(m_box->document()->toRawText().toStdU16String());
    return m_cache->Compute(
        {ActiveCodePage(), bUnicodeText, state.lngMDHashType, state.lngSHAHashType});
}

QString TextPageValues::Caption(const TextDigestCache::Values& values) {
    return tr("计算字符串哈希 [%1,%2]")
        .arg(tr("%1字节", nullptr, PluralCount(values.ansiBytes))
                 .arg(static_cast<qulonglong>(values.ansiBytes)),
             tr("%1字", nullptr, PluralCount(values.units))
                 .arg(static_cast<qulonglong>(values.units)));
}
