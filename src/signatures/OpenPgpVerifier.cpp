/*
 * Verifies OpenPGP signatures by preparing two temporary GnuPG homes in the calling process and
 * running GPGME in a child, whose result comes back as bytes. Verify gathers the keyrings, writes
 * both homes, then hands the work to RunInChild; the child makes one pass with the user's keys
 * and, for signatures whose key was missing, a second with the distribution's. Encode and Decode
 * must agree on the order of fields, since nothing else describes the stream. The parent turns the
 * decoded answer into the final state, and the homes go when Verify returns.
 */
#include "signatures/OpenPgpVerifier.h"

#include "signatures/ChildRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <gpgme.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// --- A private GnuPG home, removed with what gpg left in it. ---

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // Zero keeps nftw walking, so one entry that cannot be removed does not leave the rest behind.
    return 0;
}

// Owns one temporary folder for the object's lifetime. An empty Path() means the folder could not
// be made, which callers must test before they write into it.
class PrivateHome {
public:
    PrivateHome() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X's in place, so pattern holds the real name only after it
        // succeeds; m_path is set just then, and the destructor never walks a folder that was not
        // made here. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorbix-gpg-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    // FTW_DEPTH gives a folder's contents before the folder, since remove() takes only an empty
    // one. FTW_PHYS keeps the walk from following symbolic links, so a link goes and its target
    // stays.
    ~PrivateHome() {
        if (!m_path.empty())
            ::nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::string& Path() const { return m_path; }

    // gpg.conf naming these keyrings and no more.
    bool Configure(const std::vector<std::string>& keyrings) const {
        std::ofstream conf(m_path + "/gpg.conf");
        conf << "no-default-keyring\n"
                "no-auto-key-retrieve\n"
                "no-permission-warning\n";
        for (const std::string& keyring : keyrings)
            conf << "keyring " << keyring << "\n";
        // Closing first flushes the stream, so a write that fails only then, as on a full disk,
        // still counts as failure.
        conf.close();
        return !conf.fail();
    }

    // A copy of the user's trust database, which gpg may bring up to date
    // here as it would in the user's home, without writing there.
    bool CopyTrustdb(const std::string& from) const {
        std::ifstream in(from, std::ios::binary);
        if (!in)
            return true; // none: no key is valid but by the keys themselves
        std::ofstream out(m_path + "/trustdb.gpg", std::ios::binary);
        out << in.rdbuf();
        out.close();
        return !out.fail();
    }

private:
    std::string m_path;
};

// Tests for a regular file, links followed, and not for permission; callers ask access() for that.
bool Readable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// gpg.conf takes a value to the line's end, and a name without a slash as
// one inside the home: only absolute paths of one line go in.
bool UsablePath(const std::string& path) {
    return !path.empty() && path.front() == '/' && path.find('\n') == std::string::npos;
}

struct Keyrings {
    std::vector<std::string> named;    // binary keyrings and keyboxes
    std::vector<std::string> armoured; // imported into the private home
    bool unreadable = false;
};

// A keyring that does not exist is passed over, but one that exists and may not be read sets
// unreadable. Verify then stops, because a key missing for that reason would otherwise be reported
// as simply not there.
Keyrings UserKeyrings(const std::string& home) {
    Keyrings keyrings;
    for (const char* name : {"/pubring.kbx", "/pubring.gpg"}) {
        const std::string path = home + name;
        if (!Readable(path) || !UsablePath(path))
            continue;
        if (::access(path.c_str(), R_OK) != 0)
            keyrings.unreadable = true;
        else
            keyrings.named.push_back(path);
    }
    return keyrings;
}

struct DirClose {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Unlike the user's keyrings, files that cannot be read are skipped and unreadable stays false.
// The regular-file test also drops "." and ".."; sorting gives gpg a folder's keyrings in the same
// order each time.
Keyrings DistributionKeyrings(const std::vector<std::string>& folders) {
    Keyrings keyrings;
    for (const std::string& folder : folders) {
        std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
        if (!dir)
            continue;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir.get()))
            names.emplace_back(entry->d_name);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string path = folder;
            path += '/';
            path += name;
            if (!Readable(path) || !UsablePath(path) || ::access(path.c_str(), R_OK) != 0)
                continue;
            if (name.ends_with(".gpg") || name.ends_with(".kbx"))
                keyrings.named.push_back(path);
            else if (name.ends_with(".asc"))
                keyrings.armoured.push_back(path);
        }
    }
    return keyrings;
}

// --- The child's answer, as bytes through the pipe. ---

class Writer {
public:
    // Eight bytes, lowest first: 258 goes out as 02 01 and six zero bytes. The shift is done
    // unsigned so that negative values survive the trip too.
    void Number(std::int64_t value) {
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(
                static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
    void Text(const std::string& text) {
        Number(static_cast<std::int64_t>(text.size()));
        m_bytes += text;
    }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Reads what Writer wrote. A failed read gives 0 or an empty text and clears m_ok for good, so a
// caller may read on and ask Ok() once at the end. It keeps a reference: the string must outlive
// the reader.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    std::int64_t Number() {
        if (m_bytes.size() - m_at < 8) {
            m_ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        // Through unsigned char first: a plain char of 0x80 or more may be negative and would set
        // the higher bits of value.
        for (int i = 0; i < 8; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i]))
                     << (8 * i);
        m_at += 8;
        return static_cast<std::int64_t>(value);
    }
    std::string Text() {
        const std::int64_t size = Number();
        if (!m_ok || size < 0 || static_cast<std::uint64_t>(size) > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        std::string text = m_bytes.substr(m_at, static_cast<std::size_t>(size));
        m_at += static_cast<std::size_t>(size);
        return text;
    }
    bool Ok() const { return m_ok && m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// check.state and the kinds are not sent: Decode sets the kinds, and CheckOfAnswer works out the
// state. A field added here needs its read at the same place in Decode.
std::string Encode(const SignatureCheck& check) {
    Writer out;
    out.Number(static_cast<std::int64_t>(check.error));
    out.Number(static_cast<std::int64_t>(check.signatures.size()));
    for (const SignatureResult& result : check.signatures) {
        out.Number(static_cast<std::int64_t>(result.state));
        out.Number(static_cast<std::int64_t>(result.error));
        out.Number(static_cast<std::int64_t>(result.validity));
        out.Number(result.signedAt);
        out.Number(result.distributionKeyring ? 1 : 0);
        for (const std::string* text : {&result.keyId, &result.fingerprint, &result.userId,
                                        &result.signerName, &result.signerEmail})
            out.Text(*text);
    }
    out.Text(check.signedText);
    return out.Take();
}

// Casts only values from 0 to last, so last must be the enum's highest enumerator. A refused value
// clears ok, which is never set back to true here.
template <typename Enum> Enum EnumIn(std::int64_t value, Enum last, bool& ok) {
    if (value < 0 || value > static_cast<std::int64_t>(last)) {
        ok = false;
        return Enum{};
    }
    return static_cast<Enum>(value);
}

std::optional<SignatureCheck> Decode(const std::string& bytes) {
    Reader in(bytes);
    bool ok = true;
    SignatureCheck check;
    check.kind = SignatureKind::OpenPgp;
    check.error = EnumIn(in.Number(), SignatureError::GpgFailed, ok);
    const std::int64_t count = in.Number();
    // Bounds the loop below: a Reader failure does not end it and shows only in Ok() at the end.
    if (count < 0 || count > 1024)
        return std::nullopt;
    for (std::int64_t i = 0; i < count && ok; ++i) {
        SignatureResult result;
        result.kind = SignatureKind::OpenPgp;
        result.state = EnumIn(in.Number(), SignatureState::Error, ok);
        result.error = EnumIn(in.Number(), SignatureError::GpgFailed, ok);
        result.validity = EnumIn(in.Number(), KeyValidity::Ultimate, ok);
        result.signedAt = in.Number();
        result.distributionKeyring = in.Number() != 0;
        for (std::string* text : {&result.keyId, &result.fingerprint, &result.userId,
                                  &result.signerName, &result.signerEmail})
            *text = in.Text();
        check.signatures.push_back(std::move(result));
    }
    check.signedText = in.Text();
    if (!ok || !in.Ok())
        return std::nullopt;
    return check;
}

// --- The work in the child: GPGME. ---

struct ContextFree {
    void operator()(gpgme_ctx_t context) const { gpgme_release(context); }
};
struct DataFree {
    void operator()(gpgme_data_t data) const { gpgme_data_release(data); }
};
struct KeyFree {
    void operator()(gpgme_key_t key) const { gpgme_key_unref(key); }
};
using Context = std::unique_ptr<gpgme_context, ContextFree>;
using Data = std::unique_ptr<gpgme_data, DataFree>;
using Key = std::unique_ptr<_gpgme_key, KeyFree>;

KeyValidity ValidityOf(gpgme_validity_t validity) {
    switch (validity) {
    case GPGME_VALIDITY_NEVER:
        return KeyValidity::Never;
    case GPGME_VALIDITY_MARGINAL:
        return KeyValidity::Marginal;
    case GPGME_VALIDITY_FULL:
        return KeyValidity::Full;
    case GPGME_VALIDITY_ULTIMATE:
        return KeyValidity::Ultimate;
    default:
        return KeyValidity::Unknown;
    }
}

SignatureError ErrorOf(gpgme_error_t error) {
    switch (gpg_err_code(error)) {
    case GPG_ERR_NO_DATA:
    case GPG_ERR_BAD_DATA:
    case GPG_ERR_INV_PACKET:
    case GPG_ERR_UNEXPECTED:
    case GPG_ERR_INV_DATA:
        return SignatureError::Malformed;
    case GPG_ERR_INV_ENGINE:
    case GPG_ERR_ENOENT:
    case GPG_ERR_ENOEXEC:
        return SignatureError::GpgMissing;
    case GPG_ERR_PUBKEY_ALGO:
    case GPG_ERR_DIGEST_ALGO:
    case GPG_ERR_UNUSABLE_PUBKEY:
        return SignatureError::UnsupportedAlgorithm;
    default:
        return SignatureError::GpgFailed;
    }
}

// The signature's facts from the key, when the keyring holds it; gives the
// validity of its first user ID.
gpgme_validity_t FillFromKey(gpgme_ctx_t context, gpgme_signature_t signature,
                             SignatureResult& result) {
    gpgme_key_t raw = nullptr;
    if (!signature->fpr || gpgme_get_key(context, signature->fpr, &raw, 0) != 0 || !raw)
        return GPGME_VALIDITY_UNKNOWN;
    const Key key(raw);
    const gpgme_validity_t validity = key->uids ? key->uids->validity : GPGME_VALIDITY_UNKNOWN;
    if (key->fpr)
        result.fingerprint = key->fpr;
    else if (key->subkeys && key->subkeys->fpr)
        result.fingerprint = key->subkeys->fpr;
    if (key->uids) {
        if (key->uids->uid)
            result.userId = key->uids->uid;
        if (key->uids->name)
            result.signerName = key->uids->name;
        if (key->uids->email)
            result.signerEmail = key->uids->email;
    }
    // gpg reports an expired key whether the signature came before or after the expiry; the dates
    // below tell the two apart.
    if (result.state != SignatureState::ExpiredKey || signature->timestamp == 0)
        return validity;
    // Made after the key (the primary or the signing subkey) had expired.
    const std::string signer = signature->fpr;
    // Compares the signing time with the expiry of the primary key and of the signing subkey;
    // other subkeys are ignored. The signer may be a full fingerprint or only a key ID, hence the
    // match by ending. With expires at 1000, a signature from 1500 becomes SignatureAfterKeyExpiry
    // and one from 900 stays ExpiredKey; expires 0 means no expiry.
    for (gpgme_subkey_t subkey = key->subkeys; subkey; subkey = subkey->next) {
        const bool signing = subkey->fpr && (signer == subkey->fpr ||
                                             (subkey->keyid && signer.ends_with(subkey->keyid)));
        if ((subkey == key->subkeys || signing) && subkey->expires > 0 &&
            static_cast<long>(signature->timestamp) > subkey->expires)
            result.state = SignatureState::SignatureAfterKeyExpiry;
    }
    return validity;
}

// Maps gpg's status to a state first, since FillFromKey depends on it: it looks at dates only for
// ExpiredKey. keyId holds what the signature names, while fingerprint is taken from the key found,
// so the two may differ when a subkey signed.
SignatureResult ResultOf(gpgme_ctx_t context, gpgme_signature_t signature) {
    SignatureResult result;
    result.kind = SignatureKind::OpenPgp;
    if (signature->fpr)
        result.keyId = signature->fpr;
    result.signedAt = static_cast<std::int64_t>(signature->timestamp);
    switch (gpg_err_code(signature->status)) {
    case GPG_ERR_NO_ERROR:
        result.state = SignatureState::Good;
        break;
    case GPG_ERR_BAD_SIGNATURE:
        result.state = SignatureState::Bad;
        break;
    case GPG_ERR_NO_PUBKEY:
        result.state = SignatureState::NoPublicKey;
        break;
    case GPG_ERR_KEY_EXPIRED:
        result.state = SignatureState::ExpiredKey;
        break;
    case GPG_ERR_CERT_REVOKED:
        result.state = SignatureState::RevokedKey;
        break;
    case GPG_ERR_SIG_EXPIRED:
        result.state = SignatureState::Error;
        result.error = SignatureError::SignatureExpired;
        break;
    default:
        result.state = SignatureState::Error;
        result.error = ErrorOf(signature->status);
        break;
    }
    // A good status with a revoked key in the summary is still revoked.
    if (result.state == SignatureState::Good && (signature->summary & GPGME_SIGSUM_KEY_REVOKED))
        result.state = SignatureState::RevokedKey;
    gpgme_validity_t keyValidity = GPGME_VALIDITY_UNKNOWN;
    if (result.state != SignatureState::NoPublicKey)
        keyValidity = FillFromKey(context, signature, result);
    // A signature that ended in Error keeps the default validity, though FillFromKey may already
    // have filled in its signer.
    if (result.state != SignatureState::NoPublicKey && result.state != SignatureState::Error) {
        result.validity = ValidityOf(signature->validity);
        // GPGME folds gpg's "ultimate" for a signature into full; the key
        // listing keeps it apart (one of the user's own keys).
        if (result.validity == KeyValidity::Full && keyValidity == GPGME_VALIDITY_ULTIMATE)
            result.validity = KeyValidity::Ultimate;
    }
    return result;
}

// One run of gpg: its home, the keyrings for it and the mark its results get. keyrings is borrowed
// and must outlive the run.
struct Pass {
    std::string home;
    const Keyrings* keyrings = nullptr;
    bool distribution = false;
};

SignatureCheck RunPass(const Pass& pass, bool clearSigned, std::string_view signature,
                       const SignedData& data, const SignatureOptions& options) {
    SignatureCheck check;
    const char* program = options.gpgProgram.empty() ? nullptr : options.gpgProgram.c_str();
    gpgme_ctx_t raw = nullptr;
    if (gpgme_new(&raw) != 0 || !raw)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgFailed);
    const Context context(raw);
    // The home is set on this context alone, so each pass works with its own gpg.conf and
    // keyrings. A null program leaves GPGME's default.
    if (gpgme_set_protocol(context.get(), GPGME_PROTOCOL_OpenPGP) != 0 ||
        gpgme_ctx_set_engine_info(context.get(), GPGME_PROTOCOL_OpenPGP, program,
                                  pass.home.c_str()) != 0)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgMissing);
    gpgme_set_keylist_mode(context.get(), GPGME_KEYLIST_MODE_LOCAL);
    gpgme_set_offline(context.get(), 1);
    // Imports must come before the verification that needs the keys. Their outcome is not read: a
    // key that did not come in shows up later as NoPublicKey.
    for (const std::string& armoured : pass.keyrings->armoured) {
        gpgme_data_t keys = nullptr;
        if (gpgme_data_new_from_file(&keys, armoured.c_str(), 1) != 0)
            continue;
        const Data owned(keys);
        gpgme_op_import(context.get(), keys);
    }
    gpgme_data_t rawSignature = nullptr;
    if (gpgme_data_new_from_mem(&rawSignature, signature.data(), signature.size(), 0) != 0)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgFailed);
    const Data signatureData(rawSignature);
    gpgme_data_t rawText = nullptr;
    int fd = -1;
    gpgme_error_t made = 0;
    // A clear-signed message carries its own text, so rawText is an empty buffer for gpg's output;
    // otherwise it is the signed data, from the file or from memory.
    if (clearSigned)
        made = gpgme_data_new(&rawText);
    else if (!data.filePath.empty()) {
        // O_NONBLOCK keeps the open from hanging when the path is a FIFO without a writer.
        fd = ::open(data.filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return FailedCheck(SignatureKind::OpenPgp, SignatureError::Unreadable);
        made = gpgme_data_new_from_fd(&rawText, fd);
    } else
        made = gpgme_data_new_from_mem(&rawText, data.bytes.data(), data.bytes.size(), 0);
    if (made != 0)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgFailed);
    const Data text(rawText);
    const gpgme_error_t verified =
        clearSigned ? gpgme_op_verify(context.get(), signatureData.get(), nullptr, text.get())
                    : gpgme_op_verify(context.get(), signatureData.get(), text.get(), nullptr);
    if (fd >= 0)
        ::close(fd);
    gpgme_verify_result_t result = gpgme_op_verify_result(context.get());
    // An error with signatures listed is not final: each signature's own status tells what went
    // wrong with it.
    if (verified != 0 && !(result && result->signatures))
        return FailedCheck(SignatureKind::OpenPgp, ErrorOf(verified));
    if (!result || !result->signatures)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::Malformed);
    for (gpgme_signature_t one = result->signatures; one; one = one->next) {
        check.signatures.push_back(ResultOf(context.get(), one));
        check.signatures.back().distributionKeyring = pass.distribution;
    }
    return check;
}

// A signature whose key the pass had not: the distribution's keyrings may have it.
bool AnyKeyMissing(const SignatureCheck& check) {
    return std::any_of(
        check.signatures.begin(), check.signatures.end(),
        [](const SignatureResult& one) { return one.state == SignatureState::NoPublicKey; });
}

// Takes from `again` the signatures whose key `check` lacked and it found.
void TakeFoundKeys(SignatureCheck& check, const SignatureCheck& again) {
    // The same message gives its signatures in the same order.
    if (again.signatures.size() != check.signatures.size())
        return;
    // With Good, NoPublicKey in check and NoPublicKey, Good in again, only the second entry is
    // replaced. A result for a key the first pass had is never overwritten.
    for (std::size_t i = 0; i < check.signatures.size(); ++i)
        if (check.signatures[i].state == SignatureState::NoPublicKey &&
            again.signatures[i].state != SignatureState::NoPublicKey)
            check.signatures[i] = again.signatures[i];
}

// In the child: the user's keyrings, then the distribution's for the keys
// the user's lack.
SignatureCheck CheckInChild(const Pass& user, const Pass& distribution, bool clearSigned,
                            std::string_view signature, const SignedData& data,
                            const SignatureOptions& options) {
    // GPGME requires this call before its other functions; it sets up the library.
    gpgme_check_version(nullptr);
    // Set before the engine check so that the check looks at the chosen program and not the
    // default.
    if (!options.gpgProgram.empty())
        gpgme_set_engine_info(GPGME_PROTOCOL_OpenPGP, options.gpgProgram.c_str(), nullptr);
    if (gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP) != 0)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgMissing);
    SignatureCheck check = RunPass(user, clearSigned, signature, data, options);
    const bool distributionHasKeys =
        !distribution.keyrings->named.empty() || !distribution.keyrings->armoured.empty();
    // A first pass that listed no signatures has none missing a key, so there is no second pass
    // and its error stands.
    if (AnyKeyMissing(check) && distributionHasKeys)
        TakeFoundKeys(check, RunPass(distribution, clearSigned, signature, data, options));
    return check;
}

// A large signed file takes gpg longer: a second more per 100 MiB.
std::chrono::milliseconds TimeoutFor(const SignedData& data, const SignatureOptions& options) {
    std::chrono::milliseconds timeout = options.timeout;
    struct stat status {};
    // Whole steps only: 250 MiB adds 2 seconds and 99 MiB none. Data in memory, or a file stat
    // cannot reach, leaves the timeout as set.
    if (!data.filePath.empty() && ::stat(data.filePath.c_str(), &status) == 0)
        timeout += std::chrono::seconds(status.st_size / (100 << 20));
    return timeout;
}

// The child's answer as the check: its signatures summed up, or what failed.
SignatureCheck CheckOfAnswer(const ChildAnswer& answer) {
    if (answer.status == ChildAnswer::Status::TimedOut)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgTimedOut);
    std::optional<SignatureCheck> check;
    if (answer.status == ChildAnswer::Status::Answered)
        check = Decode(answer.bytes);
    if (!check)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgFailed);
    // An answer without signatures must carry an error, so a missing one becomes Malformed. SumUp
    // is called only with at least one signature.
    if (check->signatures.empty() && check->error == SignatureError::None)
        check->error = SignatureError::Malformed;
    if (!check->signatures.empty())
        SumUp(*check);
    else
        check->state = SignatureState::Error;
    return std::move(*check);
}

SignatureCheck Verify(bool clearSigned, std::string_view signature, const SignedData& data,
                      const SignatureOptions& options) {
    // Exactly 1 MiB still passes. For a clear-signed message the limit covers text and signature
    // together.
    if (signature.size() > (std::size_t{1} << 20))
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::TooLarge);
    const Keyrings user = UserKeyrings(options.gnupgHome);
    if (user.unreadable)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::UnreadableKeyring);
    const Keyrings distribution = DistributionKeyrings(options.distributionKeyringFolders);
    // Both homes are made here and not in the child, so their destructors run even when the child
    // is killed. Only the user's home gets the trust database, so the distribution's keys gain no
    // validity from it.
    PrivateHome userHome;
    PrivateHome distributionHome;
    if (userHome.Path().empty() || distributionHome.Path().empty() ||
        !userHome.Configure(user.named) ||
        !userHome.CopyTrustdb(options.gnupgHome + "/trustdb.gpg") ||
        !distributionHome.Configure(distribution.named))
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::GpgFailed);
    const Pass userPass{userHome.Path(), &user, false};
    const Pass distributionPass{distributionHome.Path(), &distribution, true};
    // Memory written in the child stays there, so the result must leave as bytes. The captured
    // references hold because Verify waits in RunInChild for the answer.
    const auto work = [&] {
        return Encode(
            CheckInChild(userPass, distributionPass, clearSigned, signature, data, options));
    };
    return CheckOfAnswer(RunInChild(work, TimeoutFor(data, options)));
}

} // namespace

SignatureCheck VerifyOpenPgpDetached(std::string_view signature, const SignedData& data,
                                     const SignatureOptions& options) {
    SignatureCheck check = Verify(false, signature, data, options);
    // Set whatever the outcome was, failure included. For a file, signedText is left alone and the
    // content is not loaded here.
    if (data.filePath.empty())
        check.signedText = std::string(data.bytes);
    return check;
}

SignatureCheck VerifyOpenPgpClearSigned(std::string_view armoured,
                                        const SignatureOptions& options) {
    return Verify(true, armoured, {}, options);
}
