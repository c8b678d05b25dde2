/*
 * Finds signatures for a list or a file and tells their format from the bytes. Candidates come
 * from fixed suffixes beside the path, in the order given, and for a list a clear-signed text in
 * the list itself comes first. Finding checks no signature.
 */
#include "signatures/SignatureFinder.h"

#include "platform/AtomicFile.h"
#include "signatures/ClearSignedText.h"
#include "signatures/MinisignFile.h"

#include <sys/stat.h>

namespace {

bool StartsLine(std::string_view bytes, std::string_view line) {
    // Only offsets at the start or just after a newline are compared, so the marker in the middle
    // of a line does not count.
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes.substr(at).starts_with(line))
            return true;
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return false;
}

void AddBeside(std::vector<FoundSignature>& found, const std::string& path,
               std::initializer_list<const char*> suffixes, bool overFile) {
    for (const char* suffix : suffixes) {
        const std::string candidate = path + suffix;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        // The form is read from the file's start; the rest is read when
        // the signature is checked.
        SmallFile file;
        // The outcome is not looked at: a regular file is listed even when it cannot be read or
        // its format is Unknown.
        ReadSmallFile(candidate, kSignatureSizeLimit, file);
        found.push_back({candidate, DetectSignatureFormat(file.bytes), overFile, false});
    }
}

} // namespace

SignatureFormat DetectSignatureFormat(std::string_view bytes) {
    if (bytes.empty())
        return SignatureFormat::Unknown;
    if (bytes.starts_with("untrusted comment: "))
        return LooksLikeMinisign(bytes) ? SignatureFormat::Minisign : SignatureFormat::Signify;
    // An OpenPGP packet's first byte has its high bit set; text never does
    // in these files' first byte.
    if (static_cast<unsigned char>(bytes[0]) & 0x80)
        return SignatureFormat::OpenPgpBinary;
    // Before the armoured test, since a clear-signed message also has a BEGIN PGP SIGNATURE line
    // and would match there.
    if (HoldsClearSigned(bytes))
        return SignatureFormat::OpenPgpClearSigned;
    if (StartsLine(bytes, "-----BEGIN PGP SIGNATURE-----"))
        return SignatureFormat::OpenPgpArmoured;
    return SignatureFormat::Unknown;
}

std::vector<FoundSignature> FindListSignatures(const std::string& listPath,
                                               std::string_view listBytes) {
    std::vector<FoundSignature> found;
    if (HoldsClearSigned(listBytes))
        found.push_back({listPath, SignatureFormat::OpenPgpClearSigned, false, true});
    AddBeside(found, listPath, {".gpg", ".sign", ".asc", ".sig", ".minisig"}, false);
    return found;
}

std::vector<FoundSignature> FindFileSignatures(const std::string& filePath) {
    std::vector<FoundSignature> found;
    // The file itself is not opened; only the names beside it are tried.
    AddBeside(found, filePath, {".sig", ".asc"}, true);
    return found;
}
