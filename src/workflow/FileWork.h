#pragma once
#include "engines/FilePassReplay.h"
#include "engines/FileRunEvents.h"
#include "settings/AppState.h"
#include "workflow/DigestVerdict.h"
#include "workflow/FileFactsLookup.h"
#include "workflow/FileResults.h"
#include "workflow/ListLookup.h"
#include "workflow/ListedDigests.h"
#include "workflow/TrackedRunEvents.h"
#include "workflow/WindowState.h"

#include <chrono>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class FileHeadStart;
class SignatureWait;
class IFileRunEvents;
class IFileView;

// Every file computation of the main window, one at a time: a file's whole
// run, the recomputation of one row after an algorithm choice, and the read
// of the other algorithms a digest may be of. It owns the work under way and
// what the file page shows (the one account of it: the window's copy and
// compare read it here), and tells the window what to show; it holds no
// widget.
//
// The work goes through named phases (Phase): idle; reading the lists beside
// a file; a file's passes; one row computed again; the other candidates of a
// doubted digest. Enter is the one place the phase changes.
//
// Nothing here waits. The passes run on worker threads; a worker calls
// `wake` from its own thread, and the owner answers by calling Advance on
// the thread that made this object (through its event loop). Every call
// returns at once.
class FileWork {
public:
    // How long the lists beside a file may take to read before the run
    // starts without them.
    static constexpr std::chrono::milliseconds kListBudget{2000};

    // The settings and the window's state are the window's; this reads them.
    FileWork(const AppState& settings, const WindowState& window, IFileView& view,
             IFileRunEvents& events, std::function<void()> wake,
             ListLookup::Finder listFinder = FindListedDigests,
             FileFactsLookup::Looker fileLooker = LookAtFile);
    ~FileWork();
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

    // Hashes one file and shows its results on the file page. False when the
    // path names no regular file (nothing changes). A computation under way
    // (a file's run, a row computed again, the other candidates' read) is
    // stopped as Esc stops it, and the new file's run starts at once: its
    // reports are those of a run of its own, and nothing the old one did is
    // shown any more. A row chosen from its menu meanwhile keeps its choice.
    //
    // Before its passes start, the checksum lists of its folder that name it
    // are read (FindListedDigests). A row whose family a list gives, but not
    // the algorithm the row shows, switches to the listed one first, so the
    // one read computes it. When the values are shown, each row whose
    // algorithm a list gives gets its verdict; the others lose their mark.
    //
    // A switch made for a list or a pasted digest holds for this file only:
    // the settings keep the user's own choice, and the next file, the text
    // page or a menu choice shows it again.
    //
    // A listed or pasted digest that does not name its algorithm may be of
    // any of its length (ListedDigest::candidates). When the value of the
    // first does not match, the row shows no mark while the others are
    // computed, all in one more read; the row then shows the one that
    // matches with its verdict, or, when none does, the mismatch with every
    // algorithm tried.
    bool Submit(const std::string& path);
    // A row's algorithm was chosen (also the current one again; the setting
    // holds it already): with a file
    // on the file page, that one digest is computed again. While a
    // computation runs, the row is brought up to date when it ends.
    //
    // A row whose value is being computed again, or whose name is no longer
    // the algorithm of the value, shows no value and no mark until the new
    // value is there: no value stands under another algorithm's name.
    void AlgorithmChosen(HashRow row);
    // A digest pasted while the file page shows a file's values (UTF-8
    // text, see ParsePastedDigest) is checked against the row of its
    // algorithm (PastedDigestKind): at once when the row shows that
    // algorithm, else the row switches to it (setting and view), as a menu
    // choice does, and the verdict follows its recomputation. False when nothing was done: the
    // text holds no digest, no file's values are shown, or a computation
    // runs (the values it would be checked against are about to change).
    bool VerifyPasted(std::string_view text);
    // Stops every computation at once. The bar is
    // cleared and the run reports its cancel; the fields keep what they showed,
    // and a row emptied for a recomputation gets its name, value and mark back.
    // False when nothing was running.
    bool Cancel();
    // The window closes: the workers stop and nothing is shown any more.
    void Shutdown();
    // The user's page switch emptied the file page: a digest computed
    // meanwhile for the file shown before is not written over it.
    void FileViewCleared() { ForgetShown(); }
    // The text page is shown: it computes with the user's own algorithms, so
    // the rows name them again.
    void TextPageShown() { DropFileChoices(); }
    // Shows what the workers have done since the last call.
    void Advance();
    // Passes over the next file submitted, started before this object was
    // made; its run takes them over when it plans the same ones.
    void GiveHeadStart(std::unique_ptr<FileHeadStart> headStart);

    // A computation runs: any phase but idle.
    bool Busy() const { return !std::holds_alternative<Idle>(m_phase); }
    // The file whose values the file page shows (exact path bytes), or empty.
    const std::string& ShownFile() const { return m_shown.facts.path; }
    // What the file page shows, as the passes gave it: the file's facts, and
    // by row the value (empty while the row waits for a new one) and the
    // algorithm the row names.
    const FileResults& ShownFacts() const { return m_shown.facts; }
    std::string ShownValue(HashRow row) const;
    std::int32_t ShownAlgorithm(HashRow row) const { return Current(row); }
    // The size of the file the run under way reads (the file shown when no
    // file's passes are under way); -1 where unknown.
    std::int64_t RunSize() const;

private:
    // A digest whose value disagreed with the row's but that may be of
    // another algorithm of its length; it waits for those to be computed.
    struct Doubt {
        std::string hex;
        std::vector<DigestKind> candidates; // every one, the row's own included
        std::string listName;               // empty for a pasted digest
        bool disputed = false;
        std::optional<std::size_t> listed; // index into Shown::listed
    };

    // The phases. A job is shared so that a call into it keeps it alive when
    // an event's receiver stops the work meanwhile (Advance).
    struct Idle {};
    // The checksum lists beside the file are looked for, off this thread.
    struct ReadingLists {
        std::unique_ptr<ListLookup> lookup;
        std::string path;
        std::unique_ptr<FileHeadStart> headStart;
    };
    // A file's passes: the facts read before them and what the lists expect.
    struct Passes {
        std::shared_ptr<FilePassReplay> job; // null until its run has begun
        FileResults run;
        std::vector<ListedDigest> listed;
        bool listsSkipped = false;
        // The signatures of the file's lists and its own, checked beside the
        // passes; the run's end (its verdicts) waits for them, its values do not.
        std::shared_ptr<SignatureWait> signing;
        // The file's facts, looked at off this thread before the passes
        // start; null once they are known.
        std::unique_ptr<FileFactsLookup> facts;
        std::unique_ptr<FileHeadStart> headStart;
    };
    // The file's values are shown; its run ends, with the rows' verdicts,
    // once the signatures are known.
    struct AwaitingSignatures {
        std::shared_ptr<SignatureWait> signing;
        FileRunOutcome outcome;
    };
    // One row computed again for the file page of `generation`.
    struct Recompute {
        std::shared_ptr<FilePassReplay> job; // null until its run has begun
        HashRow row = HashRow::MD;
        unsigned generation = 0;
        bool ended = false; // its value is there
    };
    // The other candidates of the row's doubt, read in one pass of their own.
    struct Candidates {
        std::unique_ptr<FilePassRunner> runner; // null until its run has begun
        FilePassPlan plan;
        HashRow row = HashRow::SHA;
        std::vector<DigestKind> kinds; // by slot
        double share = 0;
        unsigned generation = 0;
    };
    using Phase =
        std::variant<Idle, ReadingLists, Passes, AwaitingSignatures, Recompute, Candidates>;

    // The one transition: the phase left stops its work (its workers end on
    // their own; nothing they do later reaches this object) and `next` is
    // the phase from now on.
    void Enter(Phase next);
    // Whether the phase entered when `serial` was read is still the one:
    // an event's receiver that acted (stopped the work, gave another file)
    // has not changed it since. The caller does no more otherwise.
    bool Still(unsigned serial) const { return !m_shutDown && serial == m_serial; }
    FileRunKind RunKind() const;

    void StartFlow(const std::string& path);
    // Another file arrived: the work under way stops and reports its end,
    // if it reported its beginning. The rows keep the algorithms they name.
    // False when a receiver of that end acted: the new file is then not started.
    bool StopForNewFile();
    // Every doubted digest goes unanswered, and its row loses its mark.
    void DropDoubts();
    // What the file page showed is forgotten: it was emptied.
    void ForgetShown();
    // The text page is in front: the file page comes forward, emptied.
    void BringFilePage();
    // The lists are read (or their time is up): the file is looked at.
    void ListsFound();
    // The file's size and times are known: the passes start.
    void FactsFound();
    void FlowFinished();
    // The finished flow's values become what the file page shows; then the
    // rows' verdicts on them.
    void ShowFlowValues(const FilePassReplay& job, FileResults run,
                        std::vector<ListedDigest> listed);
    void ShowFlowVerdicts();
    // The passes ended before the signatures were known: the run ends now.
    void SignaturesKnown();
    // The signature of the list a doubted digest came from, if any.
    std::optional<ListSignature> SignatureOfDoubt(const Doubt& doubt) const;
    // What the run's end says of the signatures: each list's that gave the
    // file a digest, then the file's own.
    static std::vector<std::shared_ptr<const ListSignature>>
    RunSignatures(const std::vector<ListedDigest>& listed, const SignatureWait* signing);
    void StartRecompute(HashRow row);
    void RecomputeFinished();
    // The new value of a recomputed row, checked as the lists or a paste ask.
    void TakeRecomputed(HashRow row, const FilePassReplay& job);
    // A job whose passes report to the run's events; Start starts it.
    std::shared_ptr<FilePassReplay> MakeJob();
    void AdvanceCandidates(Candidates& candidates);
    // The next work once a computation ended: a doubt to settle, a row
    // chosen meanwhile, or none.
    void Continue();
    // Cancel: rows chosen during the run go back to the algorithm of their value.
    void TakeBackChoices();
    // The row's setting: lngMDHashType, lngSHAHashType; the CRC row has one.
    std::int32_t Setting(HashRow row) const;
    // The algorithm the row shows: the file's own where a list or a paste
    // chose one, else the setting.
    std::int32_t Current(HashRow row) const;
    // The row shows another algorithm for the file shown; the setting stays.
    void ShowForFile(HashRow row, std::int32_t index);
    // Every row shows the setting's algorithm again.
    void DropFileChoices();
    // The file page shows a file's values.
    bool FileShown() const { return !m_shown.facts.path.empty() && !m_window.bStrMode; }
    // The doubt a mismatch on the row raises, if its digest may be of another
    // algorithm not tried yet.
    void NoteDoubt(HashRow row, const std::string& hex, const std::vector<DigestKind>& candidates,
                   const std::string& listName, bool disputed, std::optional<std::size_t> listed);
    void StartCandidates(HashRow row);
    void CandidatesFinished(Candidates& candidates);
    // The answer the candidates' read gave the row's doubt.
    std::optional<DigestVerdict> SettleDoubt(HashRow row, const Doubt& doubt,
                                             const FilePassRunner& runner,
                                             const std::vector<DigestKind>& kinds);
    // The lists' algorithms that the rows do not show yet become current.
    void FollowListedAlgorithms(const std::vector<ListedDigest>& listed);
    // The listed digest the row's value is checked against: the first whose
    // candidates hold the row's algorithm. Null for none.
    std::optional<std::size_t> ListedFor(HashRow row) const;
    // The verdict on the row's value as it is now shown; a mismatch with a
    // listed digest that may be of another algorithm is noted as a doubt.
    std::optional<DigestVerdict> ListVerdict(HashRow row);
    // Whether the row waits for a value: its digest is being computed again,
    // or the row names another algorithm than the one of the value kept.
    bool RowPending(HashRow row) const;
    // The row's kept value and mark, or nothing while it waits for a value.
    void ShowRow(HashRow row);
    void ShowMark(HashRow row);

    const AppState& m_settings;
    const WindowState& m_window;
    IFileView& m_view;
    TrackedRunEvents m_events;
    std::function<void()> m_wake;
    ListLookup::Finder m_listFinder;
    // Passes over the next file submitted, started before this object was made.
    std::unique_ptr<FileHeadStart> m_headStart;
    FileFactsLookup::Looker m_fileLooker;
    bool m_shutDown = false;

    Phase m_phase;
    // Counts the phases entered (Enter).
    unsigned m_serial = 0;

    // What the file page shows: the file's facts and, by row, the algorithm
    // index each value was computed with. The generation changes whenever
    // its fields are emptied or refilled.
    struct Shown {
        FileResults facts;
        std::array<std::int32_t, kHashRowCount> index{-1, -1, 0};
        // The three values as the passes gave them, and what the lists
        // beside the file expect of it.
        std::array<std::string, kHashRowCount> value;
        std::vector<ListedDigest> listed;
        // The verdict on each value, by row; kept while a row waits for a
        // new value, so that a cancel can show it again.
        std::array<std::optional<DigestVerdict>, kHashRowCount> verdicts;
        // The version of the file the values were read from: every later
        // read for this page is held to it, so that no row shows a value of
        // another version beside them. None when no read gave one.
        std::optional<FileVersion> version;
    } m_shown;
    // A pasted digest that waits for its row's recomputation.
    struct PendingPaste {
        DigestKind kind;
        std::string hex;
        std::vector<DigestKind> candidates; // one when the paste named it
    };
    std::optional<PendingPaste> m_paste;
    // By row: a doubt waiting for, or in, its candidate pass.
    std::array<std::optional<Doubt>, kHashRowCount> m_doubts;
    // By row: the algorithm a list or paste chose for the file shown.
    std::array<std::optional<std::int32_t>, kHashRowCount> m_fileChoice;
    // By row: the file's choice a menu choice replaced, for a cancel to restore.
    std::array<std::optional<std::int32_t>, kHashRowCount> m_replacedChoice;
    unsigned m_generation = 0;
};
