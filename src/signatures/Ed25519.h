#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// Ed25519 and BLAKE2b-512 through OpenSSL, for signify and minisign.

using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;
using Blake2b512Digest = std::array<std::uint8_t, 64>;

// True only when `signature` is a valid signature of `message` by `key`.
bool VerifyEd25519(const Ed25519PublicKey& key, const Ed25519Signature& signature,
                   std::string_view message);

// BLAKE2b-512, fed in pieces (minisign's prehashed form over a large file).
class Blake2b512 {
public:
    Blake2b512();
    ~Blake2b512();
    Blake2b512(const Blake2b512&) = delete;
    Blake2b512& operator=(const Blake2b512&) = delete;

    void Update(std::string_view bytes);
    Blake2b512Digest Final();
    bool Ok() const { return m_ok; }

private:
    struct evp_md_ctx_st* m_context;
    bool m_ok;
};
