#pragma once
#include "workflow/ListSignatureCheck.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Checks the signatures of a file's lists, and looks for and checks the
// file's own (FILE.sig, FILE.asc), on a thread of its own beside the file's
// passes. `wake` is called from that thread once all are known; the owner
// then looks at Ready on its own thread. As with ListLookup, going away
// never waits for the thread (gpg may take seconds): its answer is dropped.
class SignatureWait {
public:
    SignatureWait(std::vector<std::shared_ptr<ListSignatureCheck>> lists, std::string filePath,
                  std::function<void()> wake);
    ~SignatureWait();
    SignatureWait(const SignatureWait&) = delete;
    SignatureWait& operator=(const SignatureWait&) = delete;

    bool Ready() const;
    // The file's own signatures, once Ready; none when it has none.
    std::optional<ListSignature> FileSignature() const;

private:
    struct Shared {
        std::mutex mutex;
        bool ready = false;
        bool dropped = false;
        std::optional<ListSignature> file;
        std::function<void()> wake;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
