// Minisign signatures on any bytes: never a crash; what is read is told
// apart from signify by the form, and its comments are those the bytes hold.
#include "signatures/MinisignFile.h"
#include "signatures/SignatureFinder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<MinisignSignature> signature = ParseMinisignSignature(bytes)) {
        if (DetectSignatureFormat(bytes) != SignatureFormat::Minisign ||
            !bytes.starts_with("untrusted comment: " + signature->untrustedComment) ||
            bytes.find("\ntrusted comment: " + signature->trustedComment) == std::string_view::npos)
            std::abort();
        const std::string id = MinisignKeyText(signature->keyId);
        if (id.empty() || id.size() > 16 || (id.size() > 1 && id.front() == '0'))
            std::abort();
    }
    return 0;
}
