#pragma once
#include "engines/FilePassReplay.h"
#include "settings/AppState.h"
#include "workflow/DigestVerdict.h"
#include "workflow/FileFactsLookup.h"
#include "workflow/FileResults.h"
#include "workflow/ListLookup.h"
#include "workflow/ListedDigests.h"
#include "workflow/TrackedRunEvents.h"

#include <chrono>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileHeadStart;
class IFileRunEvents;
class IFileView;

// Every file computation of the main window, one at a time: a file's whole
// run, and the recomputation of one row after an algorithm choice. It owns
// the job under way, the busy flag and the generation of what the file page
// shows, and tells the window what to show; it holds no widget.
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

    FileWork(AppState& state, IFileView& view, IFileRunEvents& events, std::function<void()> wake,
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
    // The page switch emptied the file page: a digest computed meanwhile for
    // the file shown before is not written over it.
    void FileViewCleared();
    // The text page is shown: it computes with the user's own algorithms, so
    // the rows name them again.
    void TextPageShown() { DropFileChoices(); }
    // Shows what the workers have done since the last call.
    void Advance();
    // Passes over the next file submitted, started before this object was
    // made; its run takes them over when it plans the same ones.
    void GiveHeadStart(std::unique_ptr<FileHeadStart> headStart);

    bool Busy() const { return m_state.bBusy; }
    // The file whose values the file page shows (exact path bytes), or empty.
    const std::string& ShownFile() const { return m_shown.path; }

private:
    enum class Kind { Flow, Recompute, Candidates };

    // A digest whose value disagreed with the row's but that may be of
    // another algorithm of its length; it waits for those to be computed.
    struct Doubt {
        std::string hex;
        std::vector<DigestKind> candidates; // every one, the row's own included
        std::string listName;               // empty for a pasted digest
        bool disputed = false;
        std::optional<std::size_t> listed; // index into Shown::listed
    };

    void StartFlow(const std::string& path);
    // Another file arrived: the work under way stops and reports its end,
    // if it reported its beginning. The rows keep the algorithms they name.
    // False when a receiver of that end acted (stopped the work, gave
    // another file): the new file is then not started.
    bool StopForNewFile();
    FileRunKind RunKind() const;
    // Every doubted digest goes unanswered, and its row loses its mark.
    void DropDoubts();
    // Whether the work under way when `stops` was read has been stopped since
    // (by an event's receiver that acted): the caller then does no more.
    bool StoppedSince(unsigned stops) const {
        return m_shutDown || !m_state.bBusy || stops != m_stops;
    }
    // The lists are read (or their time is up): the passes start.
    void ListsFound();
    // The file's size and times are known: the passes start.
    void FactsFound();
    void FlowFinished();
    void StartRecompute(HashRow row);
    void RecomputeFinished();
    void StartJob(Kind kind, const FilePassPlan& plan,
                  std::unique_ptr<FilePassRunner> running = nullptr);
    void JobFinished();
    void Continue();
    void End();
    // The row's setting: lngMDHashType, lngSHAHashType; the CRC row has one.
    std::int32_t Setting(HashRow row) const;
    // The algorithm the row shows: the file's own where a list or a paste
    // chose one, else the setting.
    std::int32_t Current(HashRow row) const;
    // The row shows another algorithm for the file shown; the setting stays.
    void ShowForFile(HashRow row, std::int32_t index);
    // Every row shows the setting's algorithm again.
    void DropFileChoices();
    // The doubt a mismatch on the row raises, if its digest may be of another
    // algorithm not tried yet.
    void NoteDoubt(HashRow row, const std::string& hex, const std::vector<DigestKind>& candidates,
                   const std::string& listName, bool disputed, std::optional<std::size_t> listed);
    void StartCandidates(HashRow row);
    void CandidatesFinished();
    void DropCandidates();
    // The lists' algorithms that the rows do not show yet become current.
    void FollowListedAlgorithms();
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
    void DropJob();
    // Runs a call into the job; a cancel or shutdown made meanwhile (by an
    // event's receiver that acted) takes effect once the call has returned.
    template <typename Call> void InJob(Call call);

    AppState& m_state;
    IFileView& m_view;
    TrackedRunEvents m_events;
    std::function<void()> m_wake;

    std::unique_ptr<FilePassReplay> m_job;
    std::unique_ptr<FileHeadStart> m_headStart;
    // The lists of the file about to be read, looked for off this thread.
    std::unique_ptr<ListLookup> m_lookup;
    // The facts of the file under way, looked at off this thread as its run begins.
    std::unique_ptr<FileFactsLookup> m_facts;
    std::string m_lookupPath;
    ListLookup::Finder m_listFinder;
    FileFactsLookup::Looker m_fileLooker;
    bool m_listsSkipped = false;
    // The other candidates of a doubted digest, read in one pass of their own.
    std::unique_ptr<FilePassRunner> m_candidates;
    HashRow m_candidateRow = HashRow::SHA;
    std::vector<DigestKind> m_candidateKinds; // by slot
    double m_candidateShare = 0;
    // Jobs dropped inside one of their own calls, kept until it returns.
    std::vector<std::unique_ptr<FilePassReplay>> m_retired;
    Kind m_kind = Kind::Flow;
    bool m_jobFinished = false;
    int m_jobCalls = 0;
    bool m_shutDown = false;
    // Counts the stops of the work under way (DropJob).
    unsigned m_stops = 0;

    // The run under way: the facts read before its passes, and for a
    // recomputation which row and which file page it was started for.
    FileResults m_run;
    std::vector<ListedDigest> m_runListed;
    HashRow m_recomputeRow = HashRow::MD;
    unsigned m_recomputeGeneration = 0;

    // What the file page shows: the file and, by row, the algorithm index
    // each value was computed with. The generation changes whenever its
    // fields are emptied or refilled.
    struct Shown {
        std::string path;
        std::array<std::int32_t, kHashRowCount> index{-1, -1, 0};
        // The three values as the passes gave them, and what the lists
        // beside the file expect of it.
        std::array<std::string, kHashRowCount> value;
        std::vector<ListedDigest> listed;
        // The verdict on each value, by row; kept while a row waits for a
        // new value, so that a cancel can show it again.
        std::array<std::optional<DigestVerdict>, kHashRowCount> verdicts;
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
