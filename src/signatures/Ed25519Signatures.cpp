/*
 * Checks signify and minisign signatures over data that is either in memory or, when filePath is
 * set, in a file. Both entry points parse the signature, look up a public key by its number,
 * verify, and wrap the single result with OneResult. Input that cannot be parsed or read ends in
 * FailedCheck instead, whereas a key that is not found is an ordinary result with its own state.
 * The message is loaded whole, except for prehashed minisign signatures, where only its digest is
 * needed.
 */
#include "signatures/Ed25519Signatures.h"

#include "platform/AtomicFile.h"
#include "signatures/KeyFolders.h"
#include "signatures/MinisignFile.h"
#include "signatures/SignifyFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Owns the descriptor and closes it on every way out; copying is barred because two owners would
// close it twice. A negative value from a failed open is left alone.
struct Descriptor {
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// The whole message, or an error saying why it could not be had.
struct Message {
    std::string owned;
    std::string_view bytes;
    SignatureError error = SignatureError::None;
};

// Callers must look at the error before the bytes, since after a failed read the bytes are not the
// message. Data in memory is only viewed, while a file is held to kWholeMessageLimit.
Message WholeMessage(const SignedData& data) {
    Message message;
    if (data.filePath.empty()) {
        message.bytes = data.bytes;
        return message;
    }
    SmallFile file;
    const ReadOutcome read = ReadSmallFile(data.filePath, kWholeMessageLimit, file);
    if (read == ReadOutcome::TooLarge)
        message.error = SignatureError::TooLarge;
    else if (read != ReadOutcome::Read)
        message.error = SignatureError::Unreadable;
    message.owned = std::move(file.bytes);
    message.bytes = message.owned;
    return message;
}

// BLAKE2b-512 of the bytes or of the file, read in pieces.
std::optional<Blake2b512Digest> Prehash(const SignedData& data, SignatureError& error) {
    Blake2b512 hash;
    if (data.filePath.empty()) {
        hash.Update(data.bytes);
    } else {
        // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
        Descriptor file(::open(data.filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (file.fd < 0) {
            error = SignatureError::Unreadable;
            return std::nullopt;
        }
        // Pieces of 1 MiB keep memory use the same for a file of any size, so no size limit
        // applies here.
        std::unique_ptr<char[]> buffer(new char[1 << 20]);
        for (;;) {
            const ssize_t got = ::read(file.fd, buffer.get(), 1 << 20);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = SignatureError::Unreadable;
                return std::nullopt;
            }
            if (got == 0)
                break;
            hash.Update(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
        }
    }
    const Blake2b512Digest digest = hash.Final();
    // Asked only after Final, so that one test covers the start, every Update and the end of the
    // hash.
    if (!hash.Ok()) {
        error = SignatureError::UnsupportedAlgorithm;
        return std::nullopt;
    }
    return digest;
}

SignatureCheck OneResult(SignatureResult result) {
    SignatureCheck check;
    // The kind is copied before the result is moved away, and SumUp runs once the result is in the
    // list.
    check.kind = result.kind;
    check.signatures.push_back(std::move(result));
    SumUp(check);
    return check;
}

// The key for a signature, or the result that there is none.
std::optional<FoundKey> KeyFor(const std::vector<std::string>& folders, const std::string& name,
                               const KeyNumber& number, SignatureResult& result) {
    // When a key is found, its path and comment go into the result and the state is left for the
    // caller to set after verifying. Without one, the state is settled here, and an unreadable
    // lookup is told apart from a missing key so that it is not reported as NoPublicKey.
    KeyLookup lookup = FindPublicKey(folders, name, number);
    if (lookup.found) {
        result.keyFile = lookup.found->path;
        result.signerName = lookup.found->key.comment;
        return std::move(lookup.found);
    }
    result.keyFile = name;
    if (lookup.unreadable) {
        result.state = SignatureState::Error;
        result.error = SignatureError::UnreadableKeyring;
    } else {
        result.state = SignatureState::NoPublicKey;
    }
    return std::nullopt;
}

} // namespace

SignatureCheck CheckSignify(std::string_view signature, const SignedData& data,
                            const std::vector<std::string>& keyFolders) {
    const std::optional<SignifySignature> parsed = ParseSignifySignature(signature);
    if (!parsed)
        return FailedCheck(SignatureKind::Signify, SignatureError::Malformed);
    SignatureResult result;
    result.kind = SignatureKind::Signify;
    result.keyId = SignifyKeyText(parsed->keyNumber);
    Message message;
    // An embedded message takes the place of the caller's data, which is then not read at all.
    if (parsed->embedded) {
        message.bytes = parsed->message;
    } else {
        message = WholeMessage(data);
        if (message.error != SignatureError::None)
            return FailedCheck(SignatureKind::Signify, message.error);
    }
    // The signature's comment may name the key file, so that name goes into the lookup along with
    // the key number.
    const std::optional<FoundKey> key =
        KeyFor(keyFolders, SignifyNamedKey(parsed->comment), parsed->keyNumber, result);
    if (key)
        result.state = VerifyEd25519(key->key.key, parsed->signature, message.bytes)
                           ? SignatureState::Good
                           : SignatureState::Bad;
    SignatureCheck check = OneResult(std::move(result));
    // Filled whatever the state is, so callers must judge the signature by its state and not by
    // the presence of text. A message read from a separate file is not copied into the check.
    if (data.filePath.empty() || parsed->embedded)
        check.signedText = std::string(message.bytes);
    return check;
}

SignatureCheck CheckMinisign(std::string_view signature, const SignedData& data,
                             const std::vector<std::string>& keyFolders) {
    const std::optional<MinisignSignature> parsed = ParseMinisignSignature(signature);
    if (!parsed)
        return FailedCheck(SignatureKind::Minisign, SignatureError::Malformed);
    SignatureResult result;
    result.kind = SignatureKind::Minisign;
    result.keyId = MinisignKeyText(parsed->keyId);
    result.trustedComment = parsed->trustedComment;
    // Looked up before the data is touched, so a large file is not read or hashed when there is no
    // key to check it with. Minisign gives no key name, hence the empty one.
    const std::optional<FoundKey> key = KeyFor(keyFolders, {}, parsed->keyId, result);
    if (!key)
        return OneResult(std::move(result));
    bool good = false;
    if (parsed->prehashed) {
        SignatureError error = SignatureError::None;
        const std::optional<Blake2b512Digest> digest = Prehash(data, error);
        if (!digest)
            return FailedCheck(SignatureKind::Minisign, error);
        // In the prehashed form the signed message is the 64-byte digest itself, not the data.
        good = VerifyEd25519(
            key->key.key, parsed->signature,
            std::string_view(reinterpret_cast<const char*>(digest->data()), digest->size()));
    } else {
        const Message message = WholeMessage(data);
        if (message.error != SignatureError::None)
            return FailedCheck(SignatureKind::Minisign, message.error);
        good = VerifyEd25519(key->key.key, parsed->signature, message.bytes);
    }
    // The trusted comment is signed together with the signature itself.
    std::string global(reinterpret_cast<const char*>(parsed->signature.data()),
                       parsed->signature.size());
    global += parsed->trustedComment;
    // Both signatures must hold under the same key; an altered trusted comment makes the result
    // Bad even when the data is intact.
    good = good && VerifyEd25519(key->key.key, parsed->globalSignature, global);
    result.state = good ? SignatureState::Good : SignatureState::Bad;
    SignatureCheck check = OneResult(std::move(result));
    if (data.filePath.empty())
        check.signedText = std::string(data.bytes);
    return check;
}
