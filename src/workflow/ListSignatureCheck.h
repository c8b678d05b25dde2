#pragma once
#include "signatures/SignatureFinder.h"
#include "workflow/ListSignature.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The signatures of one list (or file), found when it is read and checked
// once, when first asked: reading the lists stays as quick as finding a few
// names beside them (no gpg runs while a window waits for its lists), and
// the check runs on whichever worker thread first needs its answer. Shared by
// every digest the list gives; safe from any thread.
class ListSignatureCheck {
public:
    // The signatures of the list at `listPath`, checked over exactly `bytes`
    // (what was read of it). Null when the list has none.
    static std::shared_ptr<ListSignatureCheck> ForList(const std::string& listPath,
                                                       std::string_view bytes);
    // The detached signatures of a file itself (FILE.sig, FILE.asc), whose
    // check reads the file. Null when it has none.
    static std::shared_ptr<ListSignatureCheck> ForFile(const std::string& filePath);

    ListSignatureCheck(std::string path, std::vector<FoundSignature> found, std::string bytes,
                       bool overFile);

    // Checks them (gpg may run: seconds at worst) the first time; blocks a
    // caller that asks meanwhile until that check is done.
    const ListSignature& Result();
    // The answer, when it is known already; never blocks.
    std::optional<ListSignature> Known() const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::vector<FoundSignature> m_found;
    std::string m_bytes;
    bool m_overFile;
    std::once_flag m_once;
    mutable std::mutex m_mutex; // guards m_done
    bool m_done = false;
    ListSignature m_result;
};

// Sums up the checks of several signatures of one list: a bad one decides,
// else a good one, else the first.
ListSignature SumUpSignatures(const std::string& listName, const std::vector<FoundSignature>& found,
                              const std::vector<SignatureCheck>& checks, bool overFile);
