/*
 * Wraps OpenSSL's EVP calls so that failures inside the library come out as false. VerifyEd25519
 * does its work in one call, while Blake2b512 carries one context from constructor through Update
 * to Final, with m_ok recording whether every step so far succeeded.
 */
#include "signatures/Ed25519.h"

#include <memory>
#include <openssl/evp.h>

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

bool VerifyEd25519(const Ed25519PublicKey& key, const Ed25519Signature& signature,
                   std::string_view message) {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    if (!pkey || !context)
        return false;
    // The digest stays null because Ed25519 does its own hashing of the message.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means valid; 0 and negative results both become false.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

Blake2b512::Blake2b512() : m_context(EVP_MD_CTX_new()), m_ok(false) {
    m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_blake2b512(), nullptr) == 1;
}

Blake2b512::~Blake2b512() {
    EVP_MD_CTX_free(m_context);
}

void Blake2b512::Update(std::string_view bytes) {
    if (m_ok)
        m_ok = EVP_DigestUpdate(m_context, bytes.data(), bytes.size()) == 1;
}

// A digest is returned even after a failure, so callers must ask Ok() after this call before using
// it.
Blake2b512Digest Blake2b512::Final() {
    Blake2b512Digest digest{};
    unsigned int length = 0;
    if (m_ok)
        m_ok =
            EVP_DigestFinal_ex(m_context, digest.data(), &length) == 1 && length == digest.size();
    return digest;
}
