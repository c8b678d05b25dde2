#pragma once
#include "workflow/BatchItem.h"
#include "workflow/ChecksumListWriter.h"
#include "workflow/DigestKind.h"
#include "workflow/FileBatch.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a file list's rows give a checksum list saved of one of its columns.
// A list that was checked is the reference the files are judged by: a save
// must not quietly turn a failed check into a passing list, nor offer to
// write over the list it was checked against.

struct ListSaveRow {
    const BatchItem* item = nullptr;
    const BatchResult* result = nullptr; // null while the row is not finished
};

// The file is not as a list says: 不一致, 缺失, and 无法读取 or 已修改 where a
// list names it.
bool FailedCheck(BatchVerdict verdict);

struct FailedCheckCounts {
    std::size_t mismatch = 0;
    std::size_t missing = 0;
    std::size_t unreadable = 0; // unreadable, no regular file, outside the list's folder
    std::size_t changed = 0;
    std::size_t badSignature = 0; // its list's signature is bad
    // Not failures: files a folder's audit found beside the list (新增, 已移动),
    // always written as read, which the save asks about too.
    std::size_t added = 0;
    std::size_t moved = 0;

    std::size_t Total() const { return mismatch + missing + unreadable + changed + badSignature; }
    std::size_t Unlisted() const { return added + moved; }
};
FailedCheckCounts CountFailedChecks(const std::vector<ListSaveRow>& rows);

// What the rows that failed their check give the saved list.
enum class FailedRowsSaved {
    AsListed, // the value the list gave, where it is of the saved algorithm
    AsRead,   // the value read, where the file gave one
};

struct ListSavePlan {
    std::vector<ChecksumListLine> lines;
    // Rows without a line: not finished (a stopped run), a failed check
    // without a value of the chosen kind, a file outside the list's folder,
    // a name no line can hold, the list's own file.
    std::size_t leftOut = 0;
    std::size_t unfinished = 0;      // of leftOut: rows a stopped run did not reach
    std::size_t unwritableNames = 0; // of leftOut: names with control bytes
    // Lines naming a file outside the folder the list is saved in: written by
    // their absolute path, which the program's own check refuses.
    std::size_t outside = 0;
};

// The lines of the list of the values of the batch's `column` (its place
// among the batch's algorithms), whose algorithm is `algorithm`,
// in row order, for a list saved at `listPath`. The file at `listPath` (the
// list written over, a link's target) is never one of them.
ListSavePlan PlanListSave(const std::vector<ListSaveRow>& rows, std::size_t column,
                          DigestKind algorithm, FailedRowsSaved failedRows,
                          const std::string& listPath);

// The deepest folder that holds every line's file ("/" at worst).
std::string CommonFolder(const std::vector<ChecksumListLine>& lines);

// The lists the rows were judged against, as paths: the checked list, and
// each list beside a file that gave it its verdict.
std::vector<std::string> JudgedLists(const std::vector<ListSaveRow>& rows,
                                     const std::string& checkedList);

// The path to offer for a new list in `folder`: "<ALG>SUMS", else
// "<ALG>SUMS-2", "-3", …: never one of `judged`, nor a name already taken.
std::string SuggestedListPath(const std::string& folder, std::string_view algorithmName,
                              const std::vector<std::string>& judged);
