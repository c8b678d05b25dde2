#pragma once
#include "workflow/BatchItem.h"
#include "workflow/BatchRun.h"
#include "workflow/FileBatch.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// A folder seen against its list, once the file list's run has ended: the
// listed files that are gone are 缺失, the files the list does not name are
// new, and a new file with the digest of a listed file that is gone is that
// file moved: its row says the name it had, and the gone file's row goes (a
// checked list's own row, which stays, says the name it has now).
//
// Two ways in: a folder opened whose top holds lists that name files below
// it (the rows the walk found were checked against those lists; the entries
// it did not find are added as rows), and a checked list (its rows are the
// list's entries; the folder is then walked for the files the list lacks,
// which are added as rows). Checksum lists and signatures are never new.

// One row of a file list as the audit looks at it.
struct AuditRow {
    const BatchItem* item = nullptr;
    const BatchResult* result = nullptr; // null when not finished
};

// What the audit changes: rows added after those there are (their items, in
// order), and the results of rows old and new, by row.
struct AuditChanges {
    std::vector<BatchItem> added;
    std::vector<BatchResult> results;
    bool Empty() const { return added.empty() && results.empty(); }
};

// The digest of `kind` a row holds: where the batch computed it, by its
// column; empty when it did not.
std::string DigestOf(const BatchResult& result, const BatchAlgorithms& algorithms, DigestKind kind);

// A checksum list by its name, or a signature (".gpg", ".sign", ".asc",
// ".sig", ".minisig") of a list or of a file of `names` (paths below the
// folder, as the rows name them).
bool IsListOrSignature(const std::string& name, const std::unordered_set<std::string>& names);

class FolderAudit {
public:
    // An entry of a list at a folder's top, by the name it gives a file below.
    struct Entry {
        std::string name; // without a leading "./"
        BatchItem::Expected expected;
        std::string listName;
    };
    // The entries of the lists at `folder`'s top that name files below it, in
    // the lists' name order and each list's order, each name once (its first
    // entry); absolute names and names with ".." are not followed.
    static std::vector<Entry> TopListEntries(const std::string& folder);

    // A folder opened; null when no list at its top names a file below it.
    static std::unique_ptr<FolderAudit> OfFolder(const std::string& folder);
    // The checked list `listName` in `folder`.
    static std::unique_ptr<FolderAudit> OfCheckedList(const std::string& folder,
                                                      const std::string& listName);

    // The run ended, every row finished: its rows in order, and its columns.
    // Returns what changes now; when there is more to read (FollowUp), the
    // rest comes from FollowUpEnded.
    AuditChanges RunEnded(const std::vector<AuditRow>& rows, const BatchAlgorithms& algorithms);
    // What is still to read after RunEnded (a checked list's folder walked
    // for the files it lacks, the new files' digests of a list's algorithm the
    // columns lack); the owner starts it and calls FollowUpEnded once its
    // batch ended. Null when none.
    BatchRun* FollowUp() { return m_followUp.get(); }
    AuditChanges FollowUpEnded();
    // Stops what is still read; returns at once.
    void Stop();

    // The rows added, after the run's rows.
    std::size_t AddedCount() const { return m_added.size(); }
    const BatchItem& Added(std::size_t index) const { return m_added[index]; }
    bool IsCheckedList() const { return !m_listName.empty(); }

private:
    struct NewRow {
        BatchItem item;
        BatchResult result;
        // Digests the follow-up read for it, of the algorithms the columns lack.
        std::vector<std::pair<DigestKind, std::string>> read;
    };
    struct MissingRow {
        std::string name;
        BatchItem::Expected expected;
        BatchResult result;
        // A folder's entry gone: the row added for it, unless it moved.
        std::optional<BatchItem> item;
    };

    FolderAudit(std::string folder, std::string listName);
    // Rows of the run's end that are new, and entries gone.
    void TakeFolderRows(const std::vector<AuditRow>& rows);
    void TakeCheckedRows(const std::vector<AuditRow>& rows);
    // The follow-up's ends. A checked list's folder walked: the files the
    // list lacks become rows after the run's (AddWalkedItems gives each
    // walked row the row it becomes, SIZE_MAX for one left out: a list or a
    // signature), with their results or as new files. The new files read
    // again: the digests of the algorithms the columns lack.
    std::vector<std::size_t> AddWalkedItems(const FileBatch& batch, AuditChanges& changes);
    void TakeWalkedRows(const FileBatch& batch, std::vector<BatchResult> results,
                        AuditChanges& changes);
    void TakeReadDigests(const std::vector<BatchResult>& results);
    std::string ValueOf(const NewRow& row, DigestKind kind) const;
    // Pairs new files with entries gone by digest; the results of every row
    // the audit changed.
    AuditChanges Conclude();

    std::string m_folder;
    std::string m_listName; // empty for a folder opened
    std::vector<Entry> m_entries;
    BatchAlgorithms m_algorithms{};
    std::size_t m_rowCount = 0; // rows there are, the added ones included
    std::vector<NewRow> m_new;
    std::vector<MissingRow> m_missing;
    std::deque<BatchItem> m_added;
    std::unique_ptr<BatchRun> m_followUp;
    bool m_followUpWalks = false; // its rows are added, rather than read again
};
