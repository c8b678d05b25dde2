/*
 * Keeps the table of digest algorithms, makes the contexts that compute them, and finds a row by
 * menu position, name, size or loosely written tag. Each row carries a create function, so callers
 * work through DigestContext alone, whether OpenSSL, Nettle or another implementation is behind
 * it; the OpenSSL and XXH3 create functions return null when no usable context can be made. MD5,
 * and batches of MD5 or SHA-256 messages, depend on kernel races run at first use and kept for the
 * process; a race's result is an index, so the order of its candidates carries meaning.
 * Compile-time checks hold the table to the rules that the lookups and the stored settings rely
 * on.
 */
#include "engines/DigestAlgorithm.h"

#include "engines/Blake3Context.h"
#include "engines/Crc32Context.h"
#include "engines/FilePassRunner.h"
#include "engines/Md5Context.h"
#include "engines/Sha256Kernels.h"
#include "engines/WideLaneMessages.h"
#include "engines/Xxh3Context.h"
#include "platform/AsciiText.h"

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <openssl/evp.h>

#include <algorithm>

namespace {

struct EvpMdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct EvpMdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// A digest computed by OpenSSL. m_good latches the first failure: later steps are then skipped and
// Final leaves `out` unwritten, so a caller learns from Good(), after Final, whether the digest is
// real.
class EvpContext : public DigestContext {
public:
    explicit EvpContext(const EVP_MD* md) : m_ctx(EVP_MD_CTX_new()) {
        // The null test comes first, so a failed allocation ends as a context that is not good
        // instead of a call on null.
        m_good = m_ctx && EVP_DigestInit_ex2(m_ctx.get(), md, nullptr) == 1;
    }
    void Update(const unsigned char* data, std::size_t length) override {
        // An empty update adds nothing to the message, so it is skipped and OpenSSL never sees its
        // pointer, which may be null.
        if (m_good && length > 0)
            m_good = EVP_DigestUpdate(m_ctx.get(), data, length) == 1;
    }
    void Final(unsigned char* out) override {
        unsigned int written = 0;
        if (m_good)
            m_good = EVP_DigestFinal_ex(m_ctx.get(), out, &written) == 1;
    }
    bool Good() const override { return m_good; }
    std::unique_ptr<DigestContext> Clone() const override {
        // Plain `new`, because the constructor without a digest is private and std::make_unique
        // could not reach it.
        std::unique_ptr<EvpContext> copy(new EvpContext());
        // Copies the running state, so both contexts can go on separately from the same prefix. A
        // context that has already failed is not copied: Clone gives null rather than a second
        // failed context.
        copy->m_good =
            m_good && copy->m_ctx && EVP_MD_CTX_copy_ex(copy->m_ctx.get(), m_ctx.get()) == 1;
        if (!copy->m_good)
            return nullptr;
        return copy;
    }

private:
    // An empty context for Clone to copy into.
    EvpContext() : m_ctx(EVP_MD_CTX_new()) {}

    std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> m_ctx;
    bool m_good = false;
};

// Fetching resolves the provider's implementation once instead of at every
// context; the fetched digest lives as long as the program.
template <const char* Name> std::unique_ptr<DigestContext> CreateEvp() {
    // One static for each Name the template is instantiated with. A failed fetch is kept as well:
    // the null stays, and later calls for that name return null without asking again.
    static const std::unique_ptr<EVP_MD, EvpMdFree> md(EVP_MD_fetch(nullptr, Name, nullptr));
    if (!md)
        return nullptr;
    auto context = std::make_unique<EvpContext>(md.get());
    if (!context->Good())
        return nullptr;
    return context;
}

// Named arrays, because a string literal cannot be a template argument. These are the names asked
// of OpenSSL and need not match the table's: "SHA512-256" here is the row "SHA512/256".
constexpr char kMD5[] = "MD5";
constexpr char kSHA1[] = "SHA1";
constexpr char kSHA256[] = "SHA256";
constexpr char kSHA384[] = "SHA384";
constexpr char kSHA512[] = "SHA512";
constexpr char kSHA224[] = "SHA224";
constexpr char kSHA512_256[] = "SHA512-256";
constexpr char kSHA3_256[] = "SHA3-256";
constexpr char kSHA3_384[] = "SHA3-384";
constexpr char kSHA3_512[] = "SHA3-512";
constexpr char kBLAKE2b512[] = "BLAKE2B-512";
constexpr char kBLAKE2s256[] = "BLAKE2S-256";
constexpr char kSM3[] = "SM3";

// In the order of the candidates in RaceMd5, since the chosen index is used in both. The null
// entry stands for OpenSSL, which has no block function here.
constexpr Md5BlockFunction kMd5BlockFunctions[] = {nullptr, Md5BlocksScalar, Md5BlocksTernaryLogic};

// OpenSSL's MD5 first, the library twin our block functions must beat.
KernelChoice RaceMd5() {
    // Tried once beforehand, because the trial below uses its context without a null check; a
    // provider that refuses MD5 must be marked as unable to run.
    const bool opensslRuns = CreateEvp<kMD5>() != nullptr;
    auto digestWith = [](Md5BlockFunction blocks) {
        // Captures `blocks` by value: the returned function is called after digestWith has ended.
        // Creating the context belongs to the trial, as it does to hashing a real message.
        return [blocks](const std::uint8_t* data, std::size_t size) {
            std::unique_ptr<DigestContext> context;
            if (blocks)
                context = std::make_unique<Md5Context>(blocks);
            else
                context = CreateEvp<kMD5>();
            unsigned char digest[16];
            context->Update(data, size);
            context->Final(digest);
        };
    };
    const KernelCandidate candidates[] = {
        {"openssl", "OpenSSL", opensslRuns, digestWith(kMd5BlockFunctions[0])},
        {"scalar", "scalar block function", true, digestWith(kMd5BlockFunctions[1])},
        {"avx512vl", "AVX-512VL block function", Md5HasTernaryLogic(),
         digestWith(kMd5BlockFunctions[2])},
    };
    return RaceKernels(candidates, KernelForcing("QUORBIX_MD5_KERNEL"));
}

// The first call runs the MD5 race. The race's own trials therefore build their contexts directly:
// going through here would enter Md5KernelChoice again while its static is still being
// initialised.
std::unique_ptr<DigestContext> CreateMd5() {
    const Md5BlockFunction blocks = kMd5BlockFunctions[Md5KernelChoice().chosen];
    if (!blocks)
        return CreateEvp<kMD5>();
    return std::make_unique<Md5Context>(blocks);
}

// One message after another through the algorithm's own context (for MD5
// the block function the race above chose); false when the provider refuses.
template <std::unique_ptr<DigestContext> (*Create)()>
bool OneByOne(std::span<const WholeMessage> messages) {
    for (const WholeMessage& message : messages) {
        // A fresh context for each message. On a failure the digests of earlier messages are
        // already written, so false means that the batch as a whole cannot be used.
        const std::unique_ptr<DigestContext> context = Create();
        if (!context)
            return false;
        context->Update(message.data, message.size);
        context->Final(message.digest);
        // Asked after Final, so that one test covers a failure in Update as well.
        if (!context->Good())
            return false;
    }
    return true;
}

using ManyAtOnce = bool (*)(std::span<const WholeMessage>);

// Small files are the case: the trial buffer cut into messages of 4 KiB,
// one after another against side by side in vector lanes.
KernelChoice RaceManyAtOnce(ManyAtOnce oneByOne, void (*inLanes)(std::span<const WholeMessage>),
                            bool lanesRunHere, const char* forcing) {
    // Generic, because the two candidates differ in type: one returns bool, the other nothing.
    auto digestWith = [](auto many) {
        return [many](const std::uint8_t* data, std::size_t size) {
            constexpr std::size_t kMessageBytes = 4096;
            std::vector<WholeMessage> messages;
            // Sized in full before pointers into it are taken, since growing would move the
            // digests. Whole messages only: 10000 bytes give 2 messages and the last 1808 bytes
            // are left out.
            std::vector<std::array<unsigned char, kMaxDigestSize>> digests(size / kMessageBytes);
            for (std::size_t i = 0; i < digests.size(); ++i)
                messages.push_back({data + i * kMessageBytes, kMessageBytes, digests[i].data()});
            many(messages);
        };
    };
    // The one-by-one way has to stay at index 0, which DigestMessages tests for.
    const KernelCandidate candidates[] = {
        {"one", "one message after another", true, digestWith(oneByOne)},
        {"avx512", "AVX-512 lanes", lanesRunHere, digestWith(inLanes)},
    };
    return RaceKernels(candidates, KernelForcing(forcing));
}

// A single message fills one lane of sixteen: no faster than alone.
template <ManyAtOnce oneByOne, void (*inLanes)(std::span<const WholeMessage>),
          const KernelChoice& (*choice)()>
bool DigestMessages(std::span<const WholeMessage> messages) {
    // The size is tested first, so an empty batch or a single message does not set off the race.
    if (messages.size() < 2 || choice().chosen == 0)
        return oneByOne(messages);
    inLanes(messages);
    return true;
}

// The choice is passed as a function, not as a value: the table stays a compile-time constant and
// the race waits for the first batch of two or more.
constexpr ManyAtOnce kMd5Many =
    DigestMessages<OneByOne<CreateMd5>, Md5MessagesInWideLanes, Md5ManyKernelChoice>;
constexpr ManyAtOnce kSha256Many =
    DigestMessages<OneByOne<CreateEvp<kSHA256>>, Sha256MessagesInWideLanes, Sha256ManyKernelChoice>;

// MD2 and MD4 are gone from OpenSSL 3's default provider; Nettle keeps them.
template <typename Ctx, void (*Init)(Ctx*), void (*Step)(Ctx*, std::size_t, const std::uint8_t*),
          void (*Finish)(Ctx*, std::size_t, std::uint8_t*), std::size_t Size>
class NettleContext : public DigestContext {
public:
    NettleContext() { Init(&m_ctx); }
    void Update(const unsigned char* data, std::size_t length) override {
        // Nettle takes the length before the data, the reverse of this interface.
        Step(&m_ctx, length, data);
    }
    // Nettle's digest call also resets the state, so a later Update would begin a new message.
    void Final(unsigned char* out) override { Finish(&m_ctx, Size, out); }
    // Nettle's state is a plain struct: a copy is a clone.
    std::unique_ptr<DigestContext> Clone() const override {
        return std::make_unique<NettleContext>(*this);
    }

private:
    Ctx m_ctx{};
};

using Md2Context =
    NettleContext<md2_ctx, nettle_md2_init, nettle_md2_update, nettle_md2_digest, MD2_DIGEST_SIZE>;
using Md4Context =
    NettleContext<md4_ctx, nettle_md4_init, nettle_md4_update, nettle_md4_digest, MD4_DIGEST_SIZE>;

// For contexts that need no check after construction. Blake3Context gets its default threshold
// here, so updates from 128 KiB up may be shared among the cores.
template <typename Context> std::unique_ptr<DigestContext> CreatePlain() {
    return std::make_unique<Context>();
}

// The width is a template parameter so that each width has its own function without arguments, as
// the table's create column needs.
template <Xxh3Context::Width Width> std::unique_ptr<DigestContext> CreateXxh3() {
    auto context = std::make_unique<Xxh3Context>(Width);
    if (!context->Good())
        return nullptr;
    return context;
}

// Each row's most common algorithm first: a bare digest of a size is taken
// for the first of that size. The SHA row's first four are its designed
// menu; the others follow below a separator, in the order checksum lists
// publish them.
constexpr DigestAlgorithm kDigests[] = {
    {HashRow::MD, 0, "MD5", 16, "D41D8CD98F00B204E9800998ECF8427E", CreateMd5, {}, kMd5Many},
    {HashRow::MD, 1, "MD4", 16, "31D6CFE0D16AE931B73C59D7E0C089C0", CreatePlain<Md4Context>},
    {HashRow::MD, 2, "MD2", 16, "8350E5A3E24C153DF2275C9F80692773", CreatePlain<Md2Context>},
    {HashRow::SHA, 0, "SHA1", 20, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", CreateEvp<kSHA1>},
    {HashRow::SHA, 1, "SHA256", 32,
     "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855", CreateEvp<kSHA256>,
     "SHA2256", kSha256Many},
    {HashRow::SHA, 2, "SHA384", 48,
     "38B060A751AC96384CD9327EB1B1E36A21FDB71114BE07434C0CC7BF63F6E1DA274EDEBFE76F65FBD51AD2F14898"
     "B95B",
     CreateEvp<kSHA384>, "SHA2384"},
    {HashRow::SHA, 3, "SHA512", 64,
     "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877E"
     "EC2F63B931BD47417A81A538327AF927DA3E",
     CreateEvp<kSHA512>, "SHA2512"},
    {HashRow::SHA, 4, "SHA224", 28, "D14A028C2A3A2BC9476102BB288234C415A2B01F828EA62AC5B3E42F",
     CreateEvp<kSHA224>, "SHA2224"},
    {HashRow::SHA, 5, "SHA512/256", 32,
     "C672B8D1EF56ED28AB87C3622C5114069BDD3AD7B8F9737498D0C01ECEF0967A", CreateEvp<kSHA512_256>,
     "SHA2512/256 SHA512256 SHA2512256 SHA512T256"},
    {HashRow::SHA, 6, "SHA3-256", 32,
     "A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A", CreateEvp<kSHA3_256>},
    {HashRow::SHA, 7, "SHA3-384", 48,
     "0C63A75B845E4F7D01107D852E4C2485C51A50AAAA94FC61995E71BBEE983A2AC3713831264ADB47FB6BD1E058D5"
     "F004",
     CreateEvp<kSHA3_384>},
    {HashRow::SHA, 8, "SHA3-512", 64,
     "A69F73CCA23A9AC5C8B567DC185A756E97C982164FE25859E0D1DCC1475C80A615B2123AF1F5F94C11E3E9402C3A"
     "C558F500199D95B6D3E301758586281DCD26",
     CreateEvp<kSHA3_512>},
    // b2sum's "BLAKE2b" is the 512-bit one; "B2" as list names shorten it.
    {HashRow::SHA, 9, "BLAKE2b-512", 64,
     "786A02F742015903C6C6FD852552D272912F4740E15847618A86E217F71F5419D25E1031AFEE585313896444934E"
     "B04B903A685B1448B755D56F701AFE9BE2CE",
     CreateEvp<kBLAKE2b512>, "BLAKE2B B2"},
    {HashRow::SHA, 10, "BLAKE2s-256", 32,
     "69217A3079908094E11121D042354A7C1F55B6482CA1A51E1B250DFD1ED0EEF9", CreateEvp<kBLAKE2s256>,
     "BLAKE2S"},
    {HashRow::SHA, 11, "SM3", 32,
     "1AB21D8355CFA17F8E61194831E81A8F22BEC8C728FEFB747ED035EB5082AA2B", CreateEvp<kSM3>},
    // b3sum's lists: B3SUMS, *.b3.
    {HashRow::SHA, 12, "BLAKE3", 32,
     "AF1349B9F5F9A1A6A0404DEA36DCC9499BCB25C9ADC112B7CC9A93CAE41F3262", CreatePlain<Blake3Context>,
     "B3"},
    // xxhsum's: "XXH3 (name) = ...", *.xxh3, *.xxh128.
    {HashRow::SHA, 13, "XXH3-64", 8, "2D06800538D394C2", CreateXxh3<Xxh3Context::Width::Bits64>,
     "XXH3", nullptr, true},
    {HashRow::SHA, 14, "XXH128", 16, "99AA06D3014798D86001C324468D497F",
     CreateXxh3<Xxh3Context::Width::Bits128>, "XXH3128", nullptr, true},
    {HashRow::CRC, 0, "CRC32", 4, "00000000", CreatePlain<Crc32Context>},
};

constexpr bool FitsMaxDigestSize() {
    // Also checks the hex text of the empty digest, two characters to a byte: SHA384's 48 bytes
    // need 96 characters, which the table splits over two literals.
    for (const DigestAlgorithm& algorithm : kDigests)
        if (algorithm.digestSize > kMaxDigestSize ||
            algorithm.emptyDigest.size() != 2 * algorithm.digestSize)
            return false;
    return true;
}
static_assert(FitsMaxDigestSize(), "kMaxDigestSize holds every digest of the table");

// A value of a length is tried as its most common algorithm in the file's
// read, and as every other one of that length in one more read.
constexpr bool CandidatesFitOneRead() {
    for (const DigestAlgorithm& algorithm : kDigests) {
        std::size_t sameSize = 0;
        for (const DigestAlgorithm& other : kDigests)
            sameSize += !other.namedOnly && other.digestSize == algorithm.digestSize;
        // The 1 is the candidate computed in the file's first read. The largest group is that of
        // 32 bytes, with six algorithms from SHA256 to BLAKE3, so kMaxFilePasses must be at least
        // 5.
        if (sameSize > kMaxFilePasses + 1)
            return false;
    }
    return true;
}
static_assert(CandidatesFitOneRead(), "one more read computes every other candidate of a length");

// Set.ini stores a row's algorithm by its index: each row counts 0, 1, ...
constexpr bool RowsCountFromZero() {
    for (const DigestAlgorithm& algorithm : kDigests) {
        std::int32_t before = 0;
        bool twice = false;
        for (const DigestAlgorithm& other : kDigests)
            if (other.row == algorithm.row && &other != &algorithm) {
                // Counts the smaller indices of the row, which must equal the index itself. With
                // 0, 1, 3 the last has two before it, not three, and fails. With 0, 1, 1 the
                // counts still fit, so duplicates need their own test.
                before += other.index < algorithm.index;
                twice = twice || other.index == algorithm.index;
            }
        if (twice || before != algorithm.index)
            return false;
    }
    return true;
}
static_assert(RowsCountFromZero(), "a row's indices are its menu positions");

} // namespace

const KernelChoice& Md5KernelChoice() {
    static const KernelChoice choice = RaceMd5();
    return choice;
}

const KernelChoice& Md5ManyKernelChoice() {
    // The one-by-one candidate creates its contexts through CreateMd5, so its trial uses the block
    // function that Md5KernelChoice settles on.
    static const KernelChoice choice = RaceManyAtOnce(OneByOne<CreateMd5>, Md5MessagesInWideLanes,
                                                      Md5HasWideLanes(), "QUORBIX_MD5_MANY_KERNEL");
    return choice;
}

const KernelChoice& Sha256ManyKernelChoice() {
    static const KernelChoice choice =
        RaceManyAtOnce(OneByOne<CreateEvp<kSHA256>>, Sha256MessagesInWideLanes,
                       Sha256HasWideLanes(), "QUORBIX_SHA256_MANY_KERNEL");
    return choice;
}

// The table has static storage, so pointers and references that the lookups return into it stay
// valid for the whole run.
DigestTableView DigestTable() {
    return kDigests;
}

std::vector<std::string_view> TableNames(DigestTableView table) {
    std::vector<std::string_view> names;
    for (const DigestAlgorithm& algorithm : table)
        names.push_back(algorithm.name);
    return names;
}

std::vector<const DigestAlgorithm*> RowAlgorithms(HashRow row, DigestTableView table) {
    std::vector<const DigestAlgorithm*> algorithms;
    for (const DigestAlgorithm& algorithm : table)
        if (algorithm.row == row)
            algorithms.push_back(&algorithm);
    // The table may list a row in another order than its menu. After sorting, position i holds
    // index i in the program's table, as RowsCountFromZero ensures; the stable sort matters only
    // for a table with equal indices.
    std::stable_sort(
        algorithms.begin(), algorithms.end(),
        [](const DigestAlgorithm* a, const DigestAlgorithm* b) { return a->index < b->index; });
    return algorithms;
}

// An index the row does not have, negative or too large, gives the row's highest one: for the MD
// row both -1 and 9 give MD2. The table must not be empty, because its first entry is the last
// resort for a row without algorithms.
const DigestAlgorithm& SelectDigest(HashRow row, std::int32_t index, DigestTableView table) {
    const DigestAlgorithm* last = nullptr;
    for (const DigestAlgorithm& algorithm : table) {
        if (algorithm.row != row)
            continue;
        if (algorithm.index == index)
            return algorithm;
        if (!last || algorithm.index > last->index)
            last = &algorithm;
    }
    // Every row has an algorithm in the program's table.
    return last ? *last : table.front();
}

// Compares exactly, case included: "sha256" finds nothing here, while FindDigestTagged accepts it.
const DigestAlgorithm* FindDigestNamed(std::string_view name, DigestTableView table) {
    for (const DigestAlgorithm& algorithm : table)
        if (algorithm.name == name)
            return &algorithm;
    return nullptr;
}

// Null when no algorithm has that size. Those marked namedOnly are passed over, so a value without
// a name is not taken for one of them.
const DigestAlgorithm* FindDigestOfSize(std::size_t size, DigestTableView table) {
    for (const DigestAlgorithm& algorithm : table)
        if (algorithm.digestSize == size && !algorithm.namedOnly)
            return &algorithm;
    return nullptr;
}

// The same filter and order as FindDigestOfSize, whose answer is therefore the first element here.
// A size that nobody has gives an empty list.
std::vector<const DigestAlgorithm*> DigestsOfSize(std::size_t size, DigestTableView table) {
    std::vector<const DigestAlgorithm*> found;
    for (const DigestAlgorithm& algorithm : table)
        if (algorithm.digestSize == size && !algorithm.namedOnly)
            found.push_back(&algorithm);
    return found;
}

std::string DigestTagKey(std::string_view tag) {
    std::string key;
    key.reserve(tag.size());
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        // Drops a '-' or '_' only between a letter or digit and a digit: "sha-256" becomes SHA256
        // and "SHA3-256" becomes SHA3256. The neighbours are read from the tag, not from the key,
        // so "SHA--256" keeps both dashes. A '/' stays: "SHA-512/256" becomes SHA512/256.
        if ((c == '-' || c == '_') && i > 0 && IsAsciiAlnum(tag[i - 1]) && i + 1 < tag.size() &&
            IsAsciiDigit(tag[i + 1]))
            continue;
        key += AsciiUpper(c);
    }
    return key;
}

const DigestAlgorithm* FindDigestTagged(std::string_view tag, DigestTableView table) {
    // No name or spelling is longer; this also keeps a long run of letters cheap.
    if (tag.empty() || tag.size() > kMaxDigestTag)
        return nullptr;
    const std::string key = DigestTagKey(tag);
    for (const DigestAlgorithm& algorithm : table) {
        // The name is turned into a key too, but spellings are compared as they stand. A spelling
        // must therefore be stored in key form, in capitals and without such separators:
        // "SHA2-256" finds SHA256 through its spelling SHA2256. The first row that matches wins.
        if (DigestTagKey(algorithm.name) == key ||
            AnySpelling(algorithm.spellings,
                        [&](std::string_view spelling) { return spelling == key; }))
            return &algorithm;
    }
    return nullptr;
}
