#include "workflow/ChecksumList.h"

#include <gtest/gtest.h>

namespace {

// Digests of "abc" (published test vectors), as the tools print them.
constexpr char kMd5[] = "900150983cd24fb0d6963f7d28e17f72";
// The constants are lower case while the parser hands out upper case, hence the calls of Upper in
// the expected strings. What counts for untagged lines is their length: 40 digits here and 56 in
// the next one fit a single algorithm, so those need no list of alternatives.
constexpr char kSha1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
constexpr char kSha224[] = "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7";
constexpr char kSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kSha384[] = "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
                           "1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7";
constexpr char kSha512[] = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                           "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
// This one, BLAKE2s, SHA-512/256 and SM3 have 64 digits like SHA-256. Without a tag or a telling
// list name the parser cannot tell them apart and must offer the whole group.
constexpr char kSha3_256[] = "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
constexpr char kBlake2b[] = "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
constexpr char kBlake2s[] = "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982";
constexpr char kSha512_256[] = "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23";
constexpr char kSm3[] = "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0";

// What an untagged digest of each length may be.
constexpr char k32[] = "MD5|MD4|MD2";
constexpr char k64[] = "SHA256|SHA512/256|SHA3-256|BLAKE2s-256|SM3|BLAKE3";
constexpr char k96[] = "SHA384|SHA3-384";
constexpr char k128[] = "SHA512|SHA3-512|BLAKE2b-512";

// Changes ASCII letters alone and so does not depend on the locale.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// No candidates give an empty string; one gives its bare name, without a separator.
std::string Keys(const std::vector<DigestKind>& candidates) {
    std::string keys;
    for (DigestKind algorithm : candidates)
        keys += (keys.empty() ? "" : "|") + std::string(DigestKindName(algorithm));
    return keys;
}

// An entry in one comparable line: "candidates HEX name".
// An entry of an algorithm the table lacks shows that algorithm after a '!'.
std::string Describe(const ChecksumEntry& entry) {
    const std::string algorithms =
        entry.candidates.empty() ? "!" + entry.unsupported : Keys(entry.candidates);
    return algorithms + " " + entry.hex + " " + entry.name;
}

// Keeps the order of the entries, so a comparison also fails when the parser returns the right
// ones in the wrong order.
std::vector<std::string> Describe(const std::vector<ChecksumEntry>& entries) {
    std::vector<std::string> lines;
    for (const ChecksumEntry& entry : entries)
        lines.push_back(Describe(entry));
    return lines;
}

TEST(DigestKindForTag, EverySpellingTheToolsWrite) {
    const std::pair<const char*, const char*> cases[] = {
        {"MD5", "MD5"},
        {"md5", "MD5"},
        {"MD4", "MD4"},
        {"MD2", "MD2"},
        {"SHA1", "SHA1"},
        {"SHA-1", "SHA1"},
        {"SHA224", "SHA224"},
        {"SHA2-224", "SHA224"},
        {"SHA256", "SHA256"},
        {"SHA-256", "SHA256"},
        {"SHA2-256", "SHA256"},
        {"sha256", "SHA256"},
        {"SHA384", "SHA384"},
        {"SHA2-384", "SHA384"},
        {"SHA512", "SHA512"},
        {"SHA2-512", "SHA512"},
        {"SHA512/256", "SHA512/256"},
        {"SHA-512/256", "SHA512/256"},
        {"SHA2-512/256", "SHA512/256"},
        {"SHA512t256", "SHA512/256"},
        {"SHA512-256", "SHA512/256"},
        {"SHA3-256", "SHA3-256"},
        {"sha3_256", "SHA3-256"},
        {"SHA3-384", "SHA3-384"},
        {"SHA3-512", "SHA3-512"},
        {"BLAKE2b", "BLAKE2b-512"},
        {"BLAKE2b-512", "BLAKE2b-512"},
        {"BLAKE2B-512", "BLAKE2b-512"},
        {"BLAKE2b512", "BLAKE2b-512"},
        {"b2", "BLAKE2b-512"},
        {"BLAKE2s", "BLAKE2s-256"},
        {"BLAKE2s-256", "BLAKE2s-256"},
        {"BLAKE2S-256", "BLAKE2s-256"},
        {"SM3", "SM3"},
        {"BLAKE3", "BLAKE3"},
        {"b3", "BLAKE3"},
        {"XXH3", "XXH3-64"},
        {"XXH3-64", "XXH3-64"},
        {"xxh3_64", "XXH3-64"},
        {"XXH128", "XXH128"},
        {"XXH3-128", "XXH128"},
        {"CRC32", "CRC32"},
        {"CRC-32", "CRC32"},
        // Algorithms outside the set, and no algorithms at all.
        {"BLAKE2b-256", nullptr},
        {"SHA3-224", nullptr},
        {"SHA512/224", nullptr},
        {"RIPEMD160", nullptr},
        {"XXH64", nullptr},
        {"XXH32", nullptr},
        {"SHA", nullptr},
        {"SHA2", nullptr},
        {"S-HA256", nullptr},
        {"SHA256-", nullptr},
        {"", nullptr},
        {"CRC", nullptr},
    };
    for (const auto& [tag, key] : cases) {
        SCOPED_TRACE(tag);
        const std::optional<DigestKind> algorithm = DigestKindForTag(tag);
        ASSERT_EQ(algorithm.has_value(), key != nullptr);
        if (key) {
            EXPECT_EQ(DigestKindName(*algorithm), key);
        }
    }
}

TEST(ChecksumListFormatOf, KnowsListNamesAsPublishersWriteThem) {
    struct Case {
        const char* fileName;
        bool isList;
        const char* algorithm; // nullptr: the lines decide
        const char* stem;      // of a one-file list
        bool sfv;
    };
    const Case cases[] = {
        // Distributions and BSDs.
        {"SHA256SUMS", true, "SHA256", "", false},
        {"SHA512SUMS", true, "SHA512", "", false},
        {"SHA256SUMS.gpg", true, "SHA256", "", false},
        {"SHA512SUMS.sign", true, "SHA512", "", false},
        {"sha256sums.txt", true, "SHA256", "", false},
        {"Sha384Sums", true, "SHA384", "", false},
        {"MD5SUMS.TXT", true, "MD5", "", false},
        {"MD4SUMS", true, "MD4", "", false},
        {"b2sums.txt", true, "BLAKE2b-512", "", false},
        {"sha256sum.txt", true, "SHA256", "", false},
        {"sha256sum.txt.gpg", true, "SHA256", "", false},
        {"md5sum.txt", true, "MD5", "", false},
        {"sha3-256sums", true, "SHA3-256", "", false},
        {"Fedora-Workstation-39-1.5-x86_64-CHECKSUM", true, nullptr, "", false},
        {"CHECKSUM", true, nullptr, "", false},
        {"checksums.txt", true, nullptr, "", false},
        {"CHECKSUM.SHA512-FreeBSD-14.0-RELEASE-amd64", true, "SHA512", "", false},
        {"CHECKSUM.SHA256-FreeBSD-14.0-RELEASE-amd64", true, "SHA256", "", false},
        {"sha1_checksums.txt", true, "SHA1", "", false},
        {"SHA256", true, "SHA256", "", false},
        {"SHA256.sig", true, "SHA256", "", false},
        // Toolchains and release tools.
        {"SHASUMS256.txt", true, "SHA256", "", false},
        {"SHASUMS256.txt.asc", true, "SHA256", "", false},
        {"SHASUMS.txt", true, nullptr, "", false},
        {"quorbix_1.4.0_checksums.txt", true, nullptr, "", false},
        {"terraform_1.6.0_SHA256SUMS", true, "SHA256", "", false},
        {"MY-CHECKSUMS", true, nullptr, "", false},
        {"SHA256SUMSX", true, nullptr, "", false},
        // Lists for one file.
        {"x.iso.sha256", true, "SHA256", "x.iso", false},
        {"X.ISO.SHA512", true, "SHA512", "X.ISO", false},
        {"a.Sha1", true, "SHA1", "a", false},
        {"a.md4", true, "MD4", "a", false},
        {"a.sha224", true, "SHA224", "a", false},
        {"x.iso.sha256sum", true, "SHA256", "x.iso", false},
        {"x.iso.md5sum", true, "MD5", "x.iso", false},
        {"x.tar.gz.sha3-256", true, "SHA3-256", "x.tar.gz", false},
        {"x.tar.gz.sha512-256", true, "SHA512/256", "x.tar.gz", false},
        {"x.b2", true, "BLAKE2b-512", "x", false},
        {"x.b2sum", true, "BLAKE2b-512", "x", false},
        {"x.blake2s", true, "BLAKE2s-256", "x", false},
        {"x.sm3", true, "SM3", "x", false},
        {"x.exe.sha256.txt", true, "SHA256", "x.exe", false},
        {"install-amd64-minimal.iso.DIGESTS", true, nullptr, "install-amd64-minimal.iso", false},
        {"release.SFV", true, "CRC32", "", true},
        // Not lists.
        {".md5", false, nullptr, "", false},
        {"sha256", false, nullptr, "", false},
        {"summary.txt", false, nullptr, "", false},
        {"x.iso.asc", false, nullptr, "", false},
        {"x.sha", false, nullptr, "", false},
        {"a.iso", false, nullptr, "", false},
        {"", false, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        std::optional<ChecksumListFormat> format = ChecksumListFormatOf(c.fileName);
        ASSERT_EQ(format.has_value(), c.isList);
        if (!format)
            continue;
        EXPECT_EQ(format->sfv, c.sfv);
        EXPECT_EQ(format->stem, c.stem);
        ASSERT_EQ(format->algorithm.has_value(), c.algorithm != nullptr);
        if (c.algorithm) {
            EXPECT_EQ(DigestKindName(*format->algorithm), c.algorithm);
        }
    }
}

TEST(ParseChecksumLine, GnuBsdAndOpenSslForms) {
    struct Case {
        std::string line;
        std::optional<DigestKind> listAlgorithm;
        const char* candidates; // nullptr: not usable
        std::string name;
        bool tagged;
    };
    const std::optional<DigestKind> none;
    const std::optional<DigestKind> sha1 = DigestKind{HashRow::SHA, 0};
    const std::optional<DigestKind> md4 = DigestKind{HashRow::MD, 1};
    const std::string md5 = kMd5, sha256 = kSha256;
    const Case cases[] = {
        // GNU: two spaces, binary marker, one space; blanks after the marker belong to the name.
        {md5 + "  x.iso", none, k32, "x.iso", false},
        {md5 + " *x.iso", none, k32, "x.iso", false},
        {md5 + " x.iso", none, k32, "x.iso", false},
        {md5 + "   x.iso", none, k32, " x.iso", false},
        {md5 + "  a b\tc ", none, k32, "a b\tc ", false},
        {Upper(sha256) + "  x", none, k64, "x", false},
        {"1234abcd  x", none, "CRC32", "x", false},
        {std::string(kSha1) + "  x", none, "SHA1", "x", false},
        {std::string(kSha224) + "  x", none, "SHA224", "x", false},
        {std::string(kSha384) + "  x", none, k96, "x", false},
        {std::string(kBlake2b) + "  x", none, k128, "x", false},
        // The list's name gives the algorithm; a length that does not fit it is refused.
        {md5 + "  x", md4, "MD4", "x", false},
        {sha256 + "  x", sha1, nullptr, "", false},
        // Escaped names; without the leading '\' a backslash is a plain byte.
        {"\\" + md5 + "  a\\\\b\nc\\rd", none, k32, "a\\b\nc\rd", false},
        {md5 + "  a\nb", none, k32, "a\nb", false},
        {"\\" + md5 + "  a\\tb", none, nullptr, "", false},
        {"\\" + md5 + "  a\\", none, nullptr, "", false},
        // BSD tags (sha256sum --tag, b2sum --tag, cksum, rhash --bsd, BSD md5/sha256).
        {"SHA256 (x.iso) = " + sha256, none, "SHA256", "x.iso", true},
        {"MD5 (x.iso) = " + md5, sha1, "MD5", "x.iso", true},
        {"md4 (x) = " + md5, none, "MD4", "x", true},
        {"SHA224 (x) = " + std::string(kSha224), none, "SHA224", "x", true},
        {"BLAKE2b (x) = " + std::string(kBlake2b), none, "BLAKE2b-512", "x", true},
        {"BLAKE2s (x) = " + std::string(kBlake2s), none, "BLAKE2s-256", "x", true},
        {"SHA3-256 (x) = " + std::string(kSha3_256), none, "SHA3-256", "x", true},
        {"SM3 (x) = " + std::string(kSm3), none, "SM3", "x", true},
        {"SHA512t256 (x) = " + std::string(kSha512_256), none, "SHA512/256", "x", true},
        {"SHA1  (x) = " + std::string(kSha1), none, "SHA1", "x", true},
        {"CRC32 (x) = 1234ABCD", none, "CRC32", "x", true},
        {"MD5 (a) = (b)) = " + md5, none, "MD5", "a) = (b)", true},
        {"\\SHA1 (a\nb) = " + std::string(kSha1), none, "SHA1", "a\nb", true},
        // OpenSSL: 3.x as on Debian 12, 1.1 names, and standard input without a tag.
        {"SHA2-256(x.iso)= " + sha256, none, "SHA256", "x.iso", true},
        {"SHA256(x.iso)= " + sha256, none, "SHA256", "x.iso", true},
        {"MD5(x.iso)= " + md5, none, "MD5", "x.iso", true},
        {"SHA2-512/256(x)= " + std::string(kSha512_256), none, "SHA512/256", "x", true},
        {"BLAKE2B-512(x)= " + std::string(kBlake2b), none, "BLAKE2b-512", "x", true},
        {"BLAKE2b512(x)= " + std::string(kBlake2b), none, "BLAKE2b-512", "x", true},
        {"BLAKE2S-256(x)= " + std::string(kBlake2s), none, "BLAKE2s-256", "x", true},
        {"SHA3-256(x)= " + std::string(kSha3_256), none, "SHA3-256", "x", true},
        {"SM3(x)= " + std::string(kSm3), none, "SM3", "x", true},
        {"(stdin)= " + sha256, none, k64, "stdin", false},
        // A tag's algorithm fixes the length; unknown algorithms are never ours.
        {"MD5 (x) = " + sha256, none, nullptr, "", false},
        {"BLAKE2b (x) = " + md5, none, nullptr, "", false},
        {"MD5 () = " + md5, none, nullptr, "", false},
        {"MD5 (x) " + md5, none, nullptr, "", false},
        {"MD5 x) = " + md5, none, nullptr, "", false},
        {" (x)= " + md5, none, nullptr, "", false},
        // Not a digest of a known length, not hex, no name.
        {md5.substr(1) + "  x", none, nullptr, "", false},
        {md5 + "0  x", none, nullptr, "", false},
        {"g" + md5.substr(1) + "  x", none, nullptr, "", false},
        {md5 + "  ", none, nullptr, "", false},
        {md5 + " *", none, nullptr, "", false},
        {md5, none, nullptr, "", false},
        {md5 + "\tx", none, nullptr, "", false},
        {"", none, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<ChecksumEntry> entry = ParseChecksumLine(c.line, c.listAlgorithm);
        ASSERT_EQ(entry.has_value(), c.candidates != nullptr);
        if (!entry)
            continue;
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(Keys(entry->candidates), c.candidates);
        EXPECT_EQ(entry->hex, Upper(entry->hex));
        EXPECT_EQ(entry->tagged, c.tagged);
    }
}

// Lists as publishers ship them, looked up for one file: the list's name,
// its bytes, the file asked for, and what the lookup gives.
TEST(ParseChecksumListFor, ListsAsPublishersShipThem) {
    struct Case {
        const char* listName;
        std::string bytes;
        const char* file;
        std::vector<std::string> expected; // Describe()
    };
    const std::string md5 = kMd5, sha1 = kSha1, sha256 = kSha256, sha512 = kSha512,
                      sha3 = kSha3_256, b2 = kBlake2b, sm3 = kSm3;
    const std::string U256 = Upper(sha256), U512 = Upper(sha512), Ub2 = Upper(b2);
    const std::string pgpHead = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n";
    const std::string pgpTail = "-----BEGIN PGP SIGNATURE-----\n\n"
                                "iQIzBAEBCAAdFiEEb3BlbnBncCBzaWduYXR1cmUgc2hhcGUAAAAA\n"
                                "=Zm9v\n-----END PGP SIGNATURE-----\n";
    const Case cases[] = {
        // Debian and Ubuntu.
        {"SHA256SUMS",
         sha256 + "  debian-12.4.0-amd64-netinst.iso\n" + sha3 +
             "  debian-edu-12.4.0-amd64-netinst.iso\n",
         "debian-12.4.0-amd64-netinst.iso",
         {"SHA256 " + U256 + " debian-12.4.0-amd64-netinst.iso"}},
        {"SHA512SUMS",
         sha512 + "  debian-12.4.0-amd64-netinst.iso\n",
         "debian-12.4.0-amd64-netinst.iso",
         {"SHA512 " + U512 + " debian-12.4.0-amd64-netinst.iso"}},
        {"SHA256SUMS",
         sha256 + " *ubuntu-22.04.3-desktop-amd64.iso\n",
         "ubuntu-22.04.3-desktop-amd64.iso",
         {"SHA256 " + U256 + " ubuntu-22.04.3-desktop-amd64.iso"}},
        // Fedora: clear-signed BSD tags; a size comment; a line in the signature
        // block or the armour headers is never read.
        {"Fedora-Workstation-39-1.5-x86_64-CHECKSUM",
         pgpHead + "# Fedora-39.iso: 2190475264 bytes\nSHA256 (Fedora-39.iso) = " + sha256 + "\n" +
             pgpTail,
         "Fedora-39.iso",
         {"SHA256 " + U256 + " Fedora-39.iso"}},
        {"CHECKSUM",
         "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n" + md5 + "  f.iso\r\n\r\n" +
             "- SHA256 (f.iso) = " + sha256 + "\r\n-----BEGIN PGP SIGNATURE-----\r\n" + sha1 +
             "  f.iso\r\n-----END PGP SIGNATURE-----\r\n",
         "f.iso",
         {"SHA256 " + U256 + " f.iso"}},
        // Arch.
        {"sha256sums.txt",
         sha256 + "  archlinux-2024.01.01-x86_64.iso\n",
         "archlinux-2024.01.01-x86_64.iso",
         {"SHA256 " + U256 + " archlinux-2024.01.01-x86_64.iso"}},
        {"b2sums.txt",
         b2 + "  archlinux-2024.01.01-x86_64.iso\n",
         "archlinux-2024.01.01-x86_64.iso",
         {"BLAKE2b-512 " + Ub2 + " archlinux-2024.01.01-x86_64.iso"}},
        // FreeBSD, OpenBSD.
        {"CHECKSUM.SHA512-FreeBSD-14.0-RELEASE-amd64",
         "SHA512 (FreeBSD-14.0-RELEASE-amd64-disc1.iso) = " + sha512 + "\n",
         "FreeBSD-14.0-RELEASE-amd64-disc1.iso",
         {"SHA512 " + U512 + " FreeBSD-14.0-RELEASE-amd64-disc1.iso"}},
        {"SHA256",
         "SHA256 (install74.iso) = " + sha256 + "\n",
         "install74.iso",
         {"SHA256 " + U256 + " install74.iso"}},
        {"SHA256.sig",
         "untrusted comment: verify with openbsd-74-base.pub\nRWQ8bm9zaWduYXR1cmVzaGFwZQ==\n"
         "SHA256 (install74.iso) = " +
             sha256 + "\n",
         "install74.iso",
         {"SHA256 " + U256 + " install74.iso"}},
        // Linux Mint, Node, HashiCorp, goreleaser (SHA-256 or SHA-512 unnamed).
        {"sha256sum.txt",
         sha256 + " *linuxmint-21.2-cinnamon-64bit.iso\n",
         "linuxmint-21.2-cinnamon-64bit.iso",
         {"SHA256 " + U256 + " linuxmint-21.2-cinnamon-64bit.iso"}},
        {"SHASUMS256.txt.asc",
         pgpHead + sha256 + "  node-v20.10.0-linux-x64.tar.xz\n" + pgpTail,
         "node-v20.10.0-linux-x64.tar.xz",
         {"SHA256 " + U256 + " node-v20.10.0-linux-x64.tar.xz"}},
        {"terraform_1.6.0_SHA256SUMS",
         sha256 + "  terraform_1.6.0_linux_amd64.zip\n",
         "terraform_1.6.0_linux_amd64.zip",
         {"SHA256 " + U256 + " terraform_1.6.0_linux_amd64.zip"}},
        {"quorbix_1.4.0_checksums.txt",
         sha3 + "  quorbix_1.4.0_linux_amd64.tar.gz\n",
         "quorbix_1.4.0_linux_amd64.tar.gz",
         {std::string(k64) + " " + Upper(sha3) + " quorbix_1.4.0_linux_amd64.tar.gz"}},
        {"quorbix_1.4.0_checksums.txt",
         b2 + "  quorbix_1.4.0_linux_amd64.tar.gz\n",
         "quorbix_1.4.0_linux_amd64.tar.gz",
         {std::string(k128) + " " + Ub2 + " quorbix_1.4.0_linux_amd64.tar.gz"}},
        // Lists of openssl dgst and cksum lines.
        {"checksums.txt",
         "SHA2-256(x.iso)= " + sha256 + "\nMD5(x.iso)= " + md5 + "\nSM3(x.iso)= " + sm3 + "\n",
         "x.iso",
         {"SHA256 " + U256 + " x.iso", "MD5 " + Upper(md5) + " x.iso",
          "SM3 " + Upper(sm3) + " x.iso"}},
        // One-file lists: the bare digest, with BOM and CR LF, or without a
        // line end; "digest  name"; standard input; openssl's form.
        {"go1.21.5.linux-amd64.tar.gz.sha256",
         "\xEF\xBB\xBF" + sha256 + "\r\n",
         "go1.21.5.linux-amd64.tar.gz",
         {"SHA256 " + U256 + " go1.21.5.linux-amd64.tar.gz"}},
        {"kubectl.sha512", sha512, "kubectl", {"SHA512 " + U512 + " kubectl"}},
        {"x.jar.md5", md5 + "\n", "x.jar", {"MD5 " + Upper(md5) + " x.jar"}},
        {"helm-v3.13.0-linux-amd64.tar.gz.sha256sum",
         sha256 + "  helm-v3.13.0-linux-amd64.tar.gz\n",
         "helm-v3.13.0-linux-amd64.tar.gz",
         {"SHA256 " + U256 + " helm-v3.13.0-linux-amd64.tar.gz"}},
        {"x.iso.sha256", sha256 + "  -\n", "x.iso", {"SHA256 " + U256 + " x.iso"}},
        {"x.iso.sha3-256",
         "SHA3-256(stdin)= " + sha3 + "\n",
         "x.iso",
         {"SHA3-256 " + Upper(sha3) + " x.iso"}},
        {"x.iso.b2", b2 + "  x.iso\n", "x.iso", {"BLAKE2b-512 " + Ub2 + " x.iso"}},
        // gpg --print-md, as some Apache projects ship it.
        {"kafka_2.13-3.6.0.tgz.sha512",
         "kafka_2.13-3.6.0.tgz: DDAF35A1 93617ABA CC417349 AE204131 12E6FA4E 89A97EA2\n"
         "                      0A9EEEE6 4B55D39A 2192992A 274FC1A8 36BA3C23 A3FEEBBD\n"
         "                      454D4423 643CE80E 2A9AC94F A54CA49F\n",
         "kafka_2.13-3.6.0.tgz",
         {"SHA512 " + U512 + " kafka_2.13-3.6.0.tgz"}},
        {"x.tgz.md5",
         "x.tgz: 90 01 50 98 3C D2 4F B0  D6 96 3F 7D 28 E1 7F 72\n",
         "x.tgz",
         {"MD5 " + Upper(md5) + " x.tgz"}},
        {"x.tgz.md5",
         "x.tgz: 90 01 50 98 3C D2 4F B0  D6 96 3F 7D 28 E1 7F 72 and more\n",
         "x.tgz",
         {}},
        // A one-file list says nothing of another file, nor its bare digest.
        {"y.iso.sha256", sha256 + "\n", "x.iso", {}},
        {"y.iso.sha256", sha256 + "\n", "y.is", {}},
        // The length must fit the name: a SHA-256 in a .sha512 list is no value.
        {"x.iso.sha512", sha256 + "\n", "x.iso", {}},
        // Gentoo DIGESTS: each group's header names its algorithm.
        {"install-amd64-minimal.iso.DIGESTS",
         "# BLAKE2B HASH\n" + b2 + "  install-amd64-minimal.iso\n# SHA512 HASH\n" + sha512 +
             "  install-amd64-minimal.iso\n# WHIRLPOOL HASH\n" + sha512 +
             "  install-amd64-minimal.iso\n",
         "install-amd64-minimal.iso",
         {"BLAKE2b-512 " + Ub2 + " install-amd64-minimal.iso",
          "SHA512 " + U512 + " install-amd64-minimal.iso",
          "!Whirlpool " + U512 + " install-amd64-minimal.iso"}},
        // SFV.
        {"release.sfv",
         "; made by a tool\r\nfile.iso 1234abcd\r\n",
         "file.iso",
         {"CRC32 1234ABCD file.iso"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listName) + " for " + c.file);
        const std::optional<ChecksumListFormat> format = ChecksumListFormatOf(c.listName);
        ASSERT_TRUE(format);
        EXPECT_EQ(Describe(ParseChecksumListFor(c.bytes, *format, c.file)), c.expected);
        // The lookup agrees with the whole parse.
        std::vector<ChecksumEntry> all = ParseChecksumList(c.bytes, *format);
        std::erase_if(all, [&](const ChecksumEntry& entry) { return entry.name != c.file; });
        EXPECT_EQ(Describe(all), c.expected);
    }
}

// A list, group or line that names an algorithm the table lacks gives an
// entry that says so, and never one of ours of the same length; only where
// nothing names the algorithm do the lengths decide.
TEST(ParseChecksumList, AlgorithmsTheTableLacksAreNamedNotGuessed) {
    struct Case {
        const char* listName;
        std::string bytes;
        std::vector<std::string> expected; // Describe()
    };
    const std::string b3 = kSha256; // 64 digits, as a BLAKE3 value has
    const std::string U = Upper(b3);
    const Case cases[] = {
        // rhash writes GNU lines; the list's name says what they are.
        {"RIPEMD160SUMS",
         std::string(kSha1) + "  good.bin\n",
         {"!RIPEMD-160 " + Upper(kSha1) + " good.bin"}},
        {"rmd160sums.txt",
         std::string(kSha1) + "  good.bin\n",
         {"!RIPEMD-160 " + Upper(kSha1) + " good.bin"}},
        {"good.bin.xxh64",
         std::string(kMd5).substr(0, 16) + "\n",
         {"!XXH64 " + Upper(kMd5).substr(0, 16) + " good.bin"}},
        {"XXH64SUMS",
         std::string(kMd5).substr(0, 16) + "  good.bin\n",
         {"!XXH64 " + Upper(kMd5).substr(0, 16) + " good.bin"}},
        // Any algorithm-like word before SUMS that is none of ours.
        {"MD6SUMS", b3 + "  good.bin\n", {"!MD6 " + U + " good.bin"}},
        {"HAVAL256SUMS", b3 + "  good.bin\n", {"!HAVAL256 " + U + " good.bin"}},
        // A word that may begin several of ours leaves it to the lengths.
        {"SHA3SUMS",
         std::string(kSha3_256) + "  good.bin\n",
         {std::string(k64) + " " + Upper(kSha3_256) + " good.bin"}},
        // Tags: the line's own tag beats the list's name.
        {"checksums.txt",
         "MD6 (good.bin) = " + b3 + "\nSHA256 (other) = " + b3 +
             "\nXXH64 (x) = " + std::string(kSha256).substr(0, 16) + "\n",
         {"!MD6 " + U + " good.bin", "SHA256 " + U + " other", "!XXH64 " + U.substr(0, 16) + " x"}},
        {"MD6SUMS", "SHA256 (good.bin) = " + b3 + "\n", {"SHA256 " + U + " good.bin"}},
        {"checksums.txt",
         "SHA3-224 (x) = " + std::string(kSha224) + "\n",
         {"!SHA3-224 " + Upper(kSha224) + " x"}},
        {"checksums.txt", "BLAKE2b-256 (x) = " + b3 + "\n", {"!BLAKE2b-256 " + U + " x"}},
        // A tag that names nothing is no line at all; half bytes are no digest.
        {"checksums.txt", "FOO (x) = " + b3 + "\nMD6 (y) = abc\n", {}},
        // Unnamed: every algorithm of ours of the length.
        {"checksums.txt", b3 + "  good.bin\n", {std::string(k64) + " " + U + " good.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listName) + ": " + c.bytes);
        const std::optional<ChecksumListFormat> format = ChecksumListFormatOf(c.listName);
        ASSERT_TRUE(format);
        EXPECT_EQ(Describe(ParseChecksumList(c.bytes, *format)), c.expected);
    }
    EXPECT_EQ(ChecksumListFormatOf("RIPEMD160SUMS")->unsupported, "RIPEMD-160");
    EXPECT_FALSE(ChecksumListFormatOf("RIPEMD160SUMS")->algorithm);
    EXPECT_EQ(ChecksumListFormatOf("x.iso.xxh64")->stem, "x.iso");
    // Plain words before SUMS are no algorithm.
    for (const char* name : {"CHECKSUMS", "MY-SUMS", "hashsums.txt", "SHA256SUMS"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ChecksumListFormatOf(name)->unsupported, "");
    }
}

// b3sum's and xxhsum's lists, plain and tagged: what names BLAKE3, XXH3 or
// XXH128 is checked as that alone. An unnamed 64-digit value may be BLAKE3
// among the others of its length; 16 and 32 digits are never taken for an
// XXH3 by their length.
TEST(ParseChecksumList, B3sumAndXxhsumListsNameTheirAlgorithm) {
    struct Case {
        const char* listName;
        std::string bytes;
        std::vector<std::string> expected; // Describe()
    };
    const std::string b3 = "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85";
    const std::string x64 = "78af5f94892f3950";
    const std::string x128 = "06b05ab6733a618578af5f94892f3950";
    const std::string B3 = Upper(b3), X64 = Upper(x64), X128 = Upper(x128);
    const Case cases[] = {
        {"B3SUMS", b3 + "  good.bin\n", {"BLAKE3 " + B3 + " good.bin"}},
        {"b3sums.txt", b3 + "  good.bin\n", {"BLAKE3 " + B3 + " good.bin"}},
        {"good.bin.b3", b3 + "\n", {"BLAKE3 " + B3 + " good.bin"}},
        {"checksums.txt", "BLAKE3 (good.bin) = " + b3 + "\n", {"BLAKE3 " + B3 + " good.bin"}},
        {"good.bin.xxh128", x128 + "  good.bin\n", {"XXH128 " + X128 + " good.bin"}},
        {"XXH128SUMS", x128 + "  good.bin\n", {"XXH128 " + X128 + " good.bin"}},
        {"good.bin.xxh3", x64 + "  good.bin\n", {"XXH3-64 " + X64 + " good.bin"}},
        {"checksums.txt",
         "XXH3 (good.bin) = " + x64 + "\nXXH128 (good.bin) = " + x128 + "\n",
         {"XXH3-64 " + X64 + " good.bin", "XXH128 " + X128 + " good.bin"}},
        // Unnamed: BLAKE3 after SHA256 and the others; 32 digits are the MD
        // row's; 16 digits no algorithm's.
        {"checksums.txt", b3 + "  good.bin\n", {std::string(k64) + " " + B3 + " good.bin"}},
        {"checksums.txt", x128 + "  good.bin\n", {"MD5|MD4|MD2 " + X128 + " good.bin"}},
        {"checksums.txt", x64 + "  good.bin\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listName) + ": " + c.bytes);
        const std::optional<ChecksumListFormat> format = ChecksumListFormatOf(c.listName);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->unsupported, "");
        EXPECT_EQ(Describe(ParseChecksumList(c.bytes, *format)), c.expected);
    }
}

// A whole list: BOM, CR LF, comments, blank and binary lines, leading blanks.
TEST(ParseChecksumList, SkipsWhatIsNoChecksumLine) {
    const std::string list = std::string("\xEF\xBB\xBF") + kMd5 + "  first\r\n" +
                             "# a comment\r\n" + "; another\r\n" + "\r\n" + "   \t\r\n" + "  " +
                             kMd5 + " *second\r\n" + "garbage line\r\n" + std::string("\x01\x02") +
                             kMd5 + "  binary\r\n" + kMd5 +
                             "  with\x7F"
                             "del\r\n" +
                             "MD5 (third) = " + kMd5 + "\n" + kSha1 + "  fourth";
    PassedLines passed;
    EXPECT_EQ(Describe(ParseChecksumList(list, {}, &passed)),
              (std::vector<std::string>{
                  std::string(k32) + " " + Upper(kMd5) + " first",
                  std::string(k32) + " " + Upper(kMd5) + " second",
                  "MD5 " + Upper(kMd5) + " third",
                  "SHA1 " + Upper(kSha1) + " fourth",
              }));
    // The garbage line and the two with control bytes are counted, so a
    // list's lines never go unseen; comments and blank lines are not.
    EXPECT_EQ(passed.unusable, 3u);
    EXPECT_EQ(passed.outsideSignature, 0u);
}

// A BOM counts only at the very start, and only a CR right before the LF is
// part of the line end. A bare digest counts only in a one-file list.
TEST(ParseChecksumList, BomOnlyAtTheStartOneCrPerLineBareOnlyForOneFile) {
    // Both lines fail for one stray thing. Taking CR LF off the first leaves the name "a" with a
    // CR still behind it, a control byte. The second starts with a BOM in the middle of the list,
    // so it does not begin with a digest.
    const std::string list = std::string(kMd5) + "  a\r\r\n" + "\xEF\xBB\xBF" + kMd5 + "  b\n";
    EXPECT_TRUE(ParseChecksumList(list, {}).empty());
    // With no stem there is no file that a bare digest could belong to.
    EXPECT_TRUE(ParseChecksumList(std::string(kMd5) + "\n", {}).empty());
    // Here the name does give the algorithm, but a list for many files still has no stem, so
    // knowing the algorithm is not enough.
    EXPECT_TRUE(
        ParseChecksumList(std::string(kMd5) + "\n", *ChecksumListFormatOf("MD5SUMS")).empty());
}

// Armour lines of any kind are never entries; an unfinished signature block
// hides the rest of the list, an armour header without its empty line all of it.
TEST(ParseChecksumList, PgpArmourIsSkipped) {
    // A line that would be a good entry anywhere else, so an empty result can come from the armour
    // alone.
    const std::string line = std::string(kSha256) + "  x\n";
    // In the first case the header is never closed by an empty line, so the entry still counts as
    // a header. In the second the signature has no end. In the third the end line has an extra "x"
    // and so does not end the block, which hides the entry after it as well.
    const std::string cases[] = {
        "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n" + line,
        "-----BEGIN PGP SIGNATURE-----\n" + line,
        "-----BEGIN PGP SIGNATURE-----\n\n" + line + "-----END PGP SIGNATURE-----x\n" + line,
    };
    for (const std::string& list : cases) {
        SCOPED_TRACE(list);
        EXPECT_TRUE(ParseChecksumList(list, {}).empty());
    }
    // After the block, and around a stray armour line, lines count again;
    // outside signed text a "- " is no dash escape.
    const std::string after = "-----BEGIN PGP SIGNATURE-----\n" + line +
                              "-----END PGP SIGNATURE-----\n" + line + "-----\n" + line + "- " +
                              line;
    // Of the four copies, the one inside the signature and the one behind "- " are dropped; those
    // after the end line and after the bare dashes remain.
    EXPECT_EQ(ParseChecksumList(after, {}).size(), 2u);
}

// Of a clear-signed list only the signed text counts: a line put before its
// armour, after its signature or in a second message is nobody's word.
TEST(ParseChecksumList, OnlyTheSignedPartOfAClearSignedListCounts) {
    const std::string signedLine = std::string(kSha256) + "  good.iso\n";
    const std::string evil = std::string(kSha1) + "  evil.iso\n";
    const std::string head = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n";
    const std::string tail =
        "-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAd\n-----END PGP SIGNATURE-----\n";
    const std::string cases[] = {
        evil + head + signedLine + tail,
        head + signedLine + tail + evil,
        head + signedLine + tail + head + evil + tail,
        "# a comment\n" + evil + "\n" + head + signedLine + tail,
    };
    for (const std::string& list : cases) {
        SCOPED_TRACE(list);
        PassedLines passed;
        const std::vector<ChecksumEntry> entries = ParseChecksumList(list, {}, &passed);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "good.iso");
        EXPECT_EQ(passed.outsideSignature, 1u);
        EXPECT_EQ(passed.unusable, 0u);
        // The lookup of one name agrees.
        EXPECT_TRUE(ParseChecksumListFor(list, {}, "evil.iso").empty());
        EXPECT_EQ(ParseChecksumListFor(list, {}, "good.iso").size(), 1u);
    }
}

TEST(ParseChecksumList, SfvLinesAreNameThenCrc) {
    // An SFV line is split at its last blank, so the name "file one.iso" keeps its space. A tab
    // separates as well, and blanks after the digits are ignored. Refused are 7 and 9 digits,
    // digits without a name, and a "G" among the digits.
    const std::string list = "; made by a tool\r\n"
                             "file one.iso 1234abcd\r\n"
                             "tabbed\tDEADBEEF  \r\n"
                             "short 1234abc\r\n"
                             "long 1234abcde\r\n"
                             "1234ABCD\r\n"
                             "notcrc 1234ABCG\r\n";
    // The ending of the list's name is what switches to this order; the parser does not guess it
    // from the lines.
    EXPECT_EQ(Describe(ParseChecksumList(list, *ChecksumListFormatOf("x.sfv"))),
              (std::vector<std::string>{"CRC32 1234ABCD file one.iso", "CRC32 DEADBEEF tabbed"}));
}

TEST(EscapeChecksumName, RoundTripsThroughTheLineParser) {
    for (const std::string name : {"plain", "a\\b", "a\nb", "a\rb", "\\\n", "sp ace"}) {
        SCOPED_TRACE(name);
        const bool escaped = ChecksumNameNeedsEscape(name);
        const std::string line =
            (escaped ? "\\" : "") + std::string(kMd5) + "  " + EscapeChecksumName(name);
        std::optional<ChecksumEntry> entry = ParseChecksumLine(line, std::nullopt);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, name);
    }
}

// The lookup of one name reads the lines that hold it, whatever form they take.
TEST(ParseChecksumListFor, FindsTheNameInEveryForm) {
    const std::string md5 = kMd5;
    // Three of these lines are about "x": the first, the tagged "./x" and the last. The others
    // come close on purpose. They hold an "x" in a longer name, in another folder, in a comment or
    // in the other case, so a search for the bare text would find too much.
    const std::string list = "\xEF\xBB\xBF" + md5 + "  x\r\n" +     // first line, after the BOM
                             md5 + "  ../x\n" + md5 + "  sub/x\n" + // other folders
                             md5 + "  xx\n" + md5 + "  X\n" +       // other names
                             "# x\n" +                              // a comment
                             "MD4 (./x) = " + md5 + "\n" +          // "./" is this folder
                             "\\" + md5 + "  x\\\\y\n" +            // another, escaped name
                             md5 + " *x";                           // last line, no LF
    const std::vector<ChecksumEntry> found = ParseChecksumListFor(list, {}, "x");
    // Checked before the entries are indexed, as a shorter result would be read past its end.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "x");
    // The name stays as the list writes it; "./" is ignored for the comparison but not removed
    // from the entry.
    EXPECT_EQ(found[1].name, "./x");
    EXPECT_EQ(Keys(found[1].candidates), "MD4");
    EXPECT_EQ(found[2].name, "x");

    // The name asked for has one backslash, while the list's line holds two. The lookup therefore
    // has to compare the unescaped name, and a search of the raw bytes for the plain name must not
    // rule the line out.
    const std::vector<ChecksumEntry> escaped = ParseChecksumListFor(list, {}, "x\\y");
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_EQ(escaped[0].name, "x\\y");
    // An empty name matches no line, although an empty text occurs in every one of them.
    EXPECT_TRUE(ParseChecksumListFor(list, {}, "").empty());
}

} // namespace
