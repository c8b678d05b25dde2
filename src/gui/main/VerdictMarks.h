#pragma once
#include "engines/DigestAlgorithm.h"
#include "workflow/DigestVerdict.h"

#include <QCoreApplication>

#include <array>
#include <optional>

class ResultField;
class VerdictMark;

// The verdict marks of the three value fields, in the user's words: "与
// SHA256SUMS 一致", "与剪贴板不一致", with a remark when the lists also name
// the file with another value. A field gets its mark when first it has a
// verdict to show.
class VerdictMarks {
    Q_DECLARE_TR_FUNCTIONS(VerdictMarks)

public:
    // The fields of the MD, SHA and CRC rows.
    explicit VerdictMarks(std::array<ResultField*, kHashRowCount> fields);

    // No verdict takes the row's mark away.
    void Show(HashRow row, const std::optional<DigestVerdict>& verdict);

private:
    VerdictMark& Mark(HashRow row);

    std::array<ResultField*, kHashRowCount> m_fields;
    // Children of their fields.
    std::array<VerdictMark*, kHashRowCount> m_marks{};
};
