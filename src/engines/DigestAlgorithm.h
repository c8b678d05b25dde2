#pragma once
#include "engines/KernelRace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The window's three result rows, in their order on screen (the index of
// cmdCopyHash): the MD digests, the SHA digests and the CRC. Every algorithm
// of the program belongs to one of them.
enum class HashRow { MD = 0, SHA = 1, CRC = 2 };
constexpr std::size_t kHashRowCount = 3;

// The longest digest of any algorithm, in bytes; the table is checked
// against it when it is compiled.
constexpr std::size_t kMaxDigestSize = 64;

// The longest tag FindDigestTagged takes ("SHA2-512/256", "BLAKE2b-512").
constexpr std::size_t kMaxDigestTag = 16;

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
    // How many bytes it best takes at once from a file's read; 0 for the
    // reader's own slices. One that spreads an update over the cores wants
    // more than a slice.
    virtual std::size_t SliceBytes() const { return 0; }
};

// A whole message in memory and where its digest goes.
struct WholeMessage {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    unsigned char* digest = nullptr; // digestSize bytes
};

// One row of the algorithm table.
struct DigestAlgorithm {
    HashRow row;
    std::int32_t index;           // position within its row: its menu item, lngSHAHashType
    std::string_view name;        // row label, list tag: "MD5", "SHA256", "SHA3-256", "CRC32"
    std::size_t digestSize;       // bytes
    std::string_view emptyDigest; // upper-case hex of the empty message
    // A fresh context, or null when the provider refuses this algorithm.
    std::unique_ptr<DigestContext> (*create)();
    // Other tags tools write for it, in the form DigestTagKey gives them
    // (upper case, a '-' or '_' before a digit left out), separated by
    // blanks: "SHA2256" for OpenSSL 3's "SHA2-256".
    std::string_view spellings = {};
    // Digests several whole messages at once, faster than one after another
    // where the running machine allows it; false when the provider refuses
    // (the digests are void). Null for an algorithm without such a form.
    bool (*digestMany)(std::span<const WholeMessage> messages) = nullptr;
    // Only where something names it (a list, a tag, the row's menu) is a
    // value checked as this algorithm, never for its length alone: a
    // non-cryptographic checksum is no likely guess for a bare MD5 value.
    bool namedOnly = false;
};

// The SHA row's menu as designed holds its first four algorithms; those from
// this index on were added for the checksum lists publishers ship.
constexpr std::int32_t kFirstListOnlyShaIndex = 4;

using DigestTableView = std::span<const DigestAlgorithm>;

// Every algorithm of the program, row by row, each row in its menu's order.
// The walks below take the table as an argument so that a test can walk one
// with a row of its own added.
DigestTableView DigestTable();

// The name of every algorithm of the table, in its order ("MD5", ... "XXH128").
std::vector<std::string_view> TableNames(DigestTableView table = DigestTable());

// The algorithms of one row, in menu order.
std::vector<const DigestAlgorithm*> RowAlgorithms(HashRow row,
                                                  DigestTableView table = DigestTable());
// The algorithm at `index` of a row. Settings never hold an index outside
// a row's range (a value read from Set.ini that is out of range becomes 0);
// should a caller pass one all the same, it lands on the row's last
// algorithm (MD2, SHA512) rather than outside the table.
const DigestAlgorithm& SelectDigest(HashRow row, std::int32_t index,
                                    DigestTableView table = DigestTable());
// The algorithm of this name ("SHA256", exactly as in the table); null for none.
const DigestAlgorithm* FindDigestNamed(std::string_view name,
                                       DigestTableView table = DigestTable());
// The first algorithm whose digest has this many bytes: each row lists its
// most common algorithm first, so MD5 among the 16-byte ones. Algorithms
// taken only where named are passed over here and below. Null for none.
const DigestAlgorithm* FindDigestOfSize(std::size_t size, DigestTableView table = DigestTable());
// Every algorithm whose digest has this many bytes, in table order (so the
// most common first: SHA256 before SHA512/256, SHA3-256, BLAKE2s-256, SM3,
// BLAKE3).
std::vector<const DigestAlgorithm*> DigestsOfSize(std::size_t size,
                                                  DigestTableView table = DigestTable());

// A tag as tools write it, made comparable: upper case, and a '-' or '_'
// between a letter or digit and a digit left out ("sha3-256" and "SHA3256",
// "CRC-32" and "CRC32" give the same key).
std::string DigestTagKey(std::string_view tag);
// The algorithm a tag names: its name or one of its spellings, compared by
// DigestTagKey. Null for any other tag, also for algorithms the table lacks
// ("BLAKE2b-256", "SHA3-224", "RIPEMD160").
const DigestAlgorithm* FindDigestTagged(std::string_view tag,
                                        DigestTableView table = DigestTable());

// Whether `holds` is true of some spelling of a blank-separated list of them
// (a row's `spellings`, or any list written so); tries them in order and
// stops at the first it is true of.
template <typename Predicate> bool AnySpelling(std::string_view spellings, Predicate&& holds) {
    while (!spellings.empty()) {
        const std::size_t blank = spellings.find(' ');
        if (holds(spellings.substr(0, blank)))
            return true;
        if (blank == std::string_view::npos)
            break;
        spellings.remove_prefix(blank + 1);
    }
    return false;
}
// Calls `each` with every spelling of such a list, in order.
template <typename Each> void ForEachSpelling(std::string_view spellings, Each&& each) {
    AnySpelling(spellings, [&](std::string_view spelling) {
        each(spelling);
        return false;
    });
}

// How the MD5 row computes: OpenSSL's MD5 or one of our block functions,
// whichever is fastest on this machine, raced at first use (a millisecond).
// QUORBIX_MD5_KERNEL=openssl|scalar|avx512vl forces one where it can run.
const KernelChoice& Md5KernelChoice();
// How MD5 and SHA-256 digest several whole messages: one after another, or
// side by side in vector lanes; raced like the block functions, once per
// process.
const KernelChoice& Md5ManyKernelChoice();
const KernelChoice& Sha256ManyKernelChoice();
