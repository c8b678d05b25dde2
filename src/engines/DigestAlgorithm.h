#pragma once
#include "engines/KernelRace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// One row per digest the program offers. Both families live in one constant
// table. Settings never hold an index outside a family's range (a value read
// from Set.ini that is out of range becomes 0); should a caller pass one all
// the same, it lands on the family's last row (MD2, SHA-512) rather than out
// of the table.
enum class DigestFamily { MD, SHA };

// A running digest computation; one instance per call, released by RAII.
class DigestContext {
public:
    virtual ~DigestContext() = default;
    virtual void Update(const unsigned char* data, std::size_t length) = 0;
    // Writes DigestSize bytes; the context is finished afterwards.
    virtual void Final(unsigned char* out) = 0;
    // False once the provider has refused a step; the digest is then void.
    virtual bool Good() const { return true; }
    // An independent context in the same state, so that a digest of a long
    // message can go on from a remembered point; null when the provider
    // refuses the copy.
    virtual std::unique_ptr<DigestContext> Clone() const = 0;
};

struct DigestAlgorithm {
    DigestFamily family;
    std::int32_t index;           // algorithm index within the family
    std::string_view name;        // row label: "MD5", "SHA256", ...
    std::size_t digestSize;       // bytes
    std::string_view emptyDigest; // upper-case hex of the empty message
    // A fresh context, or null when the provider refuses this algorithm.
    std::unique_ptr<DigestContext> (*create)();
};

// The row for a family and index, with out-of-range indices clamped.
const DigestAlgorithm& SelectDigest(bool bMD, std::int32_t index);
// Every row of the table, MD family first.
const DigestAlgorithm* DigestTableBegin();
const DigestAlgorithm* DigestTableEnd();

// How the MD5 row computes: OpenSSL's MD5 or one of our block functions,
// whichever is fastest on this machine, raced at first use (a millisecond).
// QUORBIX_MD5_KERNEL=openssl|scalar|avx512vl forces one where it can run.
const KernelChoice& Md5KernelChoice();
