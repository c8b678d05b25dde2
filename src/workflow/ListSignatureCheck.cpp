/*
 * Finds the signatures of a checksum list or of a single file, and puts off verifying them until
 * someone asks. ForList and ForFile give an object only when there is a signature; the first
 * Result call verifies them all and SumUpSignatures reduces the checks to one verdict. Later
 * Result calls return that stored verdict, while Known reports it without starting a check.
 */
#include "workflow/ListSignatureCheck.h"

#include "signatures/SignatureOptions.h"
#include "signatures/SignatureVerifier.h"

#include <utility>

namespace {

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::shared_ptr<ListSignatureCheck> ListSignatureCheck::ForList(const std::string& listPath,
                                                                std::string_view bytes) {
    std::vector<FoundSignature> found = FindListSignatures(listPath, bytes);
    if (found.empty())
        return nullptr;
    // The bytes are copied because the check may run long after the caller has let its own go.
    return std::make_shared<ListSignatureCheck>(listPath, std::move(found), std::string(bytes),
                                                false);
}

std::shared_ptr<ListSignatureCheck> ListSignatureCheck::ForFile(const std::string& filePath) {
    std::vector<FoundSignature> found = FindFileSignatures(filePath);
    if (found.empty())
        return nullptr;
    // No bytes are kept: with overFile set, the check works from the path.
    return std::make_shared<ListSignatureCheck>(filePath, std::move(found), std::string(), true);
}

ListSignatureCheck::ListSignatureCheck(std::string path, std::vector<FoundSignature> found,
                                       std::string bytes, bool overFile)
    : m_path(std::move(path)), m_found(std::move(found)), m_bytes(std::move(bytes)),
      m_overFile(overFile) {}

const ListSignature& ListSignatureCheck::Result() {
    // Callers that arrive during the check wait here. Should it throw, the flag stays unset and
    // the next caller checks again, with m_bytes still whole, as they are released only after the
    // summing up.
    std::call_once(m_once, [this] {
        const SignatureVerifier verifier(DefaultSignatureOptions());
        std::vector<SignatureCheck> checks;
        for (const FoundSignature& found : m_found)
            checks.push_back(m_overFile ? verifier.VerifyFile(found, m_path)
                                        : verifier.VerifyList(found, m_bytes));
        ListSignature result = SumUpSignatures(NameOf(m_path), m_found, checks, m_overFile);
        // The list's bytes are not needed any more.
        std::string().swap(m_bytes);
        // Locked only to store the answer, not while verifying, so Known does not wait for a
        // running check.
        const std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_done = true;
    });
    // Read without the lock: call_once has finished, and m_result is not written again.
    return m_result;
}

std::optional<ListSignature> ListSignatureCheck::Known() const {
    const std::lock_guard lock(m_mutex);
    if (!m_done)
        return std::nullopt;
    return m_result;
}

// `checks` and `found` run in parallel: check i belongs to signature file i. For the states Error,
// Good, Bad the third decides; for Error, Good the second.
ListSignature SumUpSignatures(const std::string& listName, const std::vector<FoundSignature>& found,
                              const std::vector<SignatureCheck>& checks, bool overFile) {
    ListSignature sum;
    sum.listName = listName;
    sum.overFile = overFile;
    std::optional<std::size_t> decided;
    // A signature whose message is not the list as read signed another list.
    const auto stateOf = [](const SignatureCheck& check) {
        return check.listDiffers ? SignatureState::Bad : check.state;
    };
    for (std::size_t i = 0; i < checks.size() && !decided; ++i)
        if (stateOf(checks[i]) == SignatureState::Bad)
            decided = i;
    for (std::size_t i = 0; i < checks.size() && !decided; ++i)
        if (stateOf(checks[i]) == SignatureState::Good)
            decided = i;
    if (!decided && !checks.empty())
        decided = 0;
    // Without any check the sum keeps its defaults: state Error and no signature name.
    if (!decided)
        return sum;
    const SignatureCheck& check = checks[*decided];
    sum.signatureName = NameOf(found[*decided].path);
    sum.kind = check.kind;
    sum.state = stateOf(check);
    sum.error = sum.state == SignatureState::Error ? check.error : SignatureError::None;
    // The signature that gave the state, else the first one.
    for (const SignatureResult& one : check.signatures)
        if (one.state == check.state) {
            // Matched against check.state, not sum.state: when the signed message differs from the
            // list, the sum is Bad though the signature itself may be Good.
            sum.signer = one;
            break;
        }
    // No key id means that no signature had the state, or that the one which had it names no key.
    if (sum.signer.keyId.empty() && !check.signatures.empty())
        sum.signer = check.signatures.front();
    return sum;
}
