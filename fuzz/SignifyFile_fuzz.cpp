// Signify signatures and public keys on any bytes: never a crash; what is
// read is what the bytes hold (the comment line, the embedded message as the
// rest), a named key is a bare file name, and base64 reads back as OpenSSL
// writes it.
#include "signatures/Base64.h"
#include "signatures/SignatureFinder.h"
#include "signatures/SignifyFile.h"

#include <cstdint>
#include <cstdlib>
#include <openssl/evp.h>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DetectSignatureFormat(bytes);
    if (const std::optional<SignifySignature> signature = ParseSignifySignature(bytes)) {
        const std::string head = "untrusted comment: " + signature->comment;
        if (!bytes.starts_with(head) || !bytes.ends_with(signature->message) ||
            signature->embedded != !signature->message.empty())
            std::abort();
        const std::string named = SignifyNamedKey(signature->comment);
        if (named.find('/') != std::string::npos || named == "..")
            std::abort();
    }
    if (const std::optional<Ed25519KeyFile> key = ParseEd25519KeyFile(bytes))
        if (!bytes.starts_with("untrusted comment: " + key->comment))
            std::abort();
    if (const std::optional<std::string> decoded = DecodeBase64(bytes)) {
        std::string encoded(decoded->size() / 3 * 4 + 8, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                           reinterpret_cast<const unsigned char*>(decoded->data()),
                                           static_cast<int>(decoded->size()));
        encoded.resize(static_cast<std::size_t>(length));
        if (encoded != bytes)
            std::abort();
    }
    return 0;
}
