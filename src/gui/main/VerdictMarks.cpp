#include "gui/main/VerdictMarks.h"

#include "gui/list/SignatureText.h"
#include "gui/toolkit/ResultField.h"
#include "gui/toolkit/VerdictMark.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

VerdictMarks::VerdictMarks(std::array<ResultField*, kHashRowCount> fields) : m_fields(fields) {}

VerdictMark& VerdictMarks::Mark(HashRow row) {
    const auto i = static_cast<std::size_t>(row);
    if (!m_marks[i])
        m_marks[i] = new VerdictMark(m_fields[i]);
    return *m_marks[i];
}

void VerdictMarks::Show(HashRow row, const std::optional<DigestVerdict>& verdict) {
    if (!verdict) {
        if (m_marks[static_cast<std::size_t>(row)])
            Mark(row).Clear();
        return;
    }
    // "与 SHA256SUMS 一致": the list's name as it stands in the folder.
    QString words;
    if (verdict->listName.empty()) {
        words = verdict->match ? tr("与剪贴板一致") : tr("与剪贴板不一致");
    } else {
        const QString list = QFile::decodeName(QByteArray::fromStdString(verdict->listName));
        words = (verdict->match ? tr("与 %1 一致") : tr("与 %1 不一致")).arg(list);
    }
    QStringList notes;
    if (verdict->disputed) {
        // The lists disagree: whatever the file holds, it is not as they all say.
        notes << words;
        words = tr("清单中另有不同的值");
    }
    if (!verdict->tried.empty()) {
        // The digest did not name its algorithm: none of its length matched.
        QStringList names;
        for (const DigestKind kind : verdict->tried)
            names << QString::fromLatin1(DigestKindName(kind));
        notes << tr("未注明算法，已试：%1").arg(names.join(tr("、")));
    }
    if (const std::optional<ListSignature>& signature = verdict->signature) {
        if (signature->Discredits()) {
            // Nothing the list says counts: no word of its value.
            notes.clear();
            notes << tr("清单：%1")
                         .arg(QFile::decodeName(QByteArray::fromStdString(verdict->listName)));
            notes << SignatureText::Details(*signature);
            Mark(row).Show(false, SignatureText::State(*signature), notes.join(QLatin1Char('\n')));
            return;
        }
        notes << SignatureText::State(*signature) << SignatureText::Details(*signature);
        if (verdict->match && !verdict->disputed && !SignatureText::Vouches(*signature)) {
            Mark(row).ShowUnconfirmed(words, notes.join(QLatin1Char('\n')));
            return;
        }
    }
    Mark(row).Show(verdict->match && !verdict->disputed, words, notes.join(QLatin1Char('\n')));
}
