// OpenPGP signatures made by gpg itself in throw-away homes: the signer's
// (with the secret keys), the user's (GNUPGHOME, public keys imported) and a
// folder standing for /usr/share/keyrings.
#include "signatures/SignatureTools.h"
#include "signatures/SignatureVerifier.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

using namespace signature_tools;

namespace {

// Checks OpenPGP verification against real gpg, from good and damaged signatures to missing,
// expired and revoked keys, clear-signed lists and a gpg that hangs. One setup for the whole suite
// makes the homes, keys and signatures, and the order of its steps matters. Each test then gets
// its own options pointing at those shared folders and can change them freely, while files it
// writes stay there for later tests. The setup ends by recording the state of the user's home,
// which one test compares to show that checking left it alone.
class OpenPgpSignatures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Has("gpg"))
            return;
        s_dir = std::make_unique<TempDir>();
        const std::string signer = s_dir->File("signer");
        const std::string user = s_dir->File("user");
        const std::string distribution = s_dir->File("distribution");
        Sh("mkdir -m 700 " + Quote(signer) + " " + Quote(user) + " " + Quote(distribution));
        // The empty passphrase given over loopback keeps gpg from opening a prompt. The string
        // ends in --homedir so that a quoted folder completes it.
        const std::string gpg = "gpg --batch --passphrase '' --pinentry-mode loopback --homedir ";
        const std::string sign = gpg + Quote(signer);
        // 2020-01-01, for the keys that expire.
        const std::string then = " --faked-system-time 1577836800! ";
        // The exclamation mark freezes gpg's clock instead of letting it run on from that moment.
        // at(10) gives 1577836800 + 864000 = 1578700800, ten days later.
        const auto at = [](long days) {
            return " --faked-system-time " + std::to_string(1577836800 + days * 86400) + "! ";
        };
        // Once a step fails, ok && skips the chained commands after it, and SetUp reports the
        // failure through s_ready.
        bool ok = true;
        for (const char* who : {"alice", "bob", "dave", "frank", "grace"})
            ok = ok && Sh(sign + " --quick-gen-key " +
                          Quote(std::string(who) + " Signer <" + who + "@example.org>") +
                          " ed25519 sign never") == 0;
        // carol: valid from 2020-01-01 for two days; erin: no expiry at first.
        ok = ok &&
             Sh(sign + then + " --quick-gen-key 'carol <carol@example.org>' ed25519 sign 2d") == 0;
        ok = ok &&
             Sh(sign + then + " --quick-gen-key 'erin <erin@example.org>' ed25519 sign never") == 0;
        const std::string list = s_dir->Write("list", kList);
        const std::string other = s_dir->Write("other", kOtherList);
        const auto detach = [&](const std::string& who, const std::string& what,
                                const std::string& out, const std::string& extra = "") {
            return Sh(sign + extra + " -u " + who + "@example.org --yes -o " + Quote(out) +
                      " --detach-sign " + Quote(what)) == 0;
        };
        ok = ok && detach("alice", list, s_dir->File("alice.sig"));
        ok = ok && detach("alice", list, s_dir->File("alice.asc"), " --armor");
        ok = ok && detach("alice", other, s_dir->File("alice-other.sig"));
        ok = ok && detach("bob", list, s_dir->File("bob.sig"));
        // Carol signs on day 1, inside her key's two days, so the signature is fine and only the
        // key has expired by the time of the check.
        ok = ok && detach("carol", list, s_dir->File("carol.sig"), at(1));
        ok = ok && detach("dave", list, s_dir->File("dave.sig"));
        ok = ok && detach("frank", list, s_dir->File("frank.sig"));
        ok = ok && detach("grace", list, s_dir->File("grace.sig"));
        // erin signs on day 10, then (in a self-signature dated day 1) gives
        // her key an expiry of day 3: the signature is later than that.
        ok = ok && detach("erin", list, s_dir->File("erin.sig"), at(10));
        // The fingerprint is field 10 of the first fpr record. Output keeps the trailing line
        // feed, which substr(0, 40) cuts off; on empty output it yields an empty string instead of
        // throwing.
        const std::string erin = Output(sign + " --with-colons --list-keys erin@example.org | "
                                               "awk -F: '/^fpr/ {print $10; exit}'");
        // This has to follow erin's signature, as gpg does not sign with an expired key, and come
        // before the export, so that the user's copy of the key carries the expiry.
        ok = ok && Sh(sign + at(1) + " --quick-set-expire " + erin.substr(0, 40) + " 2d") == 0;
        ok = ok && Sh(sign + " -u alice@example.org --yes -o " + Quote(s_dir->File("clear.asc")) +
                      " --clearsign " + Quote(list)) == 0;
        // The user has alice, carol, dave (revoked) and erin, but not bob;
        // frank and grace are in the distribution's keyrings only.
        ok = ok && Sh(sign + " --export alice carol dave erin > " + Quote(s_dir->File("pub"))) == 0;
        ok = ok && Sh(gpg + Quote(user) + " --import " + Quote(s_dir->File("pub"))) == 0;
        const std::string dave = Output(sign + " --with-colons --list-keys dave@example.org | "
                                               "awk -F: '/^fpr/ {print $10; exit}'");
        // gpg writes a revocation certificate with each new key and puts a colon before its first
        // line to prevent import by accident; sed takes the colon off. Only the user's home
        // imports it, so dave's key is revoked there and not in the signer's home.
        ok = ok && Sh("sed 's/^:-----/-----/' " +
                      Quote(signer + "/openpgp-revocs.d/" + dave.substr(0, 40) + ".rev") + " | " +
                      gpg + Quote(user) + " --import") == 0;
        ok =
            ok && Sh(sign + " --export frank > " + Quote(distribution + "/frank-archive.gpg")) == 0;
        ok =
            ok && Sh(sign + " --armor --export grace > " + Quote(distribution + "/grace.asc")) == 0;
        s_bob = Output(sign + " --with-colons --list-keys bob@example.org | "
                              "awk -F: '/^fpr/ {print $10; exit}'");
        s_bob = s_bob.substr(0, 40);
        // The agents are stopped before the home is recorded, since their sockets can lie in it
        // and would change the listing.
        Sh("gpgconf --homedir " + Quote(signer) + " --kill all");
        Sh("gpgconf --homedir " + Quote(user) + " --kill all");
        s_userHome = Output("cd " + Quote(user) + " && ls -A && sha256sum pubring.kbx trustdb.gpg");
        s_ready = ok;
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override {
        if (!Has("gpg"))
            GTEST_SKIP() << "gpg is not installed";
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on half-made
        // keys.
        ASSERT_TRUE(s_ready) << "gpg could not make the test keys";
        m_options.gnupgHome = s_dir->File("user");
        m_options.distributionKeyringFolders = {s_dir->File("distribution")};
        m_options.timeout = std::chrono::seconds(20);
    }

    // Takes a file name inside the shared folder, not a path. The format is read from the
    // contents, so clear.asc can go through here too.
    SignatureCheck Detached(const std::string& signature, const std::string& list) const {
        const SignatureVerifier verifier(m_options);
        const std::string path = s_dir->File(signature);
        return verifier.VerifyList({path, DetectSignatureFormat(Slurp(path)), false, false}, list);
    }

    static std::unique_ptr<TempDir> s_dir;
    static bool s_ready;
    static std::string s_bob;
    static std::string s_userHome; // its files and keyring before any check
    SignatureOptions m_options;
};

std::unique_ptr<TempDir> OpenPgpSignatures::s_dir;
bool OpenPgpSignatures::s_ready = false;
std::string OpenPgpSignatures::s_bob;
std::string OpenPgpSignatures::s_userHome;

TEST_F(OpenPgpSignatures, AGoodSignatureNamesItsSignerAndTheUsersValidity) {
    for (const char* name : {"alice.sig", "alice.asc"}) {
        SCOPED_TRACE(name);
        const SignatureCheck check = Detached(name, kList);
        ASSERT_EQ(check.state, SignatureState::Good);
        ASSERT_EQ(check.signatures.size(), 1U);
        const SignatureResult& one = check.signatures[0];
        EXPECT_EQ(one.kind, SignatureKind::OpenPgp);
        EXPECT_EQ(one.signerName, "alice Signer");
        EXPECT_EQ(one.signerEmail, "alice@example.org");
        EXPECT_EQ(one.userId, "alice Signer <alice@example.org>");
        EXPECT_EQ(one.fingerprint.size(), 40U);
        // Imported, never certified by the user.
        EXPECT_EQ(one.validity, KeyValidity::Unknown);
        EXPECT_FALSE(one.distributionKeyring);
        EXPECT_NE(one.signedAt, 0);
        EXPECT_EQ(check.signedText, kList);
    }
}

TEST_F(OpenPgpSignatures, TheValidityIsTheUsersOwn) {
    // In the signer's own home the key is the user's, ultimately valid.
    m_options.gnupgHome = s_dir->File("signer");
    const SignatureCheck check = Detached("alice.sig", kList);
    ASSERT_EQ(check.state, SignatureState::Good);
    // gpg gives ultimate trust to keys generated in a home, while the same key imported into the
    // user's home is reported as Unknown by the test above.
    EXPECT_EQ(check.signatures[0].validity, KeyValidity::Ultimate);
}

TEST_F(OpenPgpSignatures, ChangedBytesOrSignaturesAreNeverGood) {
    const std::string signature = Slurp(s_dir->File("alice.sig"));
    std::string flipped = signature;
    // XOR with a nonzero value is sure to change the byte. Ten bytes from the end lies in the
    // signature's numbers, well past the packet header.
    flipped[flipped.size() - 10] ^= 0x55;
    // In the case signed twice the first signature is good for the list and the second is not; a
    // single bad one must make the whole result Bad.
    const struct {
        const char* name;
        std::string signature;
        std::string list;
        SignatureState expected; // Error: any reason
    } cases[] = {
        {"list with a digit changed", signature, Tampered(kList), SignatureState::Bad},
        {"signature of another list", Slurp(s_dir->File("alice-other.sig")), kList,
         SignatureState::Bad},
        {"signed twice, once over another list", signature + Slurp(s_dir->File("alice-other.sig")),
         kList, SignatureState::Bad},
        {"a byte of the signature changed", flipped, kList, SignatureState::Bad},
        {"signature cut in half", signature.substr(0, signature.size() / 2), kList,
         SignatureState::Error},
        {"no signature at all", "\x89garbage", kList, SignatureState::Error},
        {"armour without a packet",
         "-----BEGIN PGP SIGNATURE-----\n\n-----END PGP SIGNATURE-----\n", kList,
         SignatureState::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_dir->Write("case.sig", c.signature);
        const SignatureCheck check = Detached("case.sig", c.list);
        EXPECT_NE(check.state, SignatureState::Good);
        if (c.expected == SignatureState::Bad) {
            // A changed signature packet may also be refused as malformed.
            EXPECT_TRUE(check.state == SignatureState::Bad ||
                        (c.signature == flipped && check.state == SignatureState::Error))
                << static_cast<int>(check.state);
        } else {
            EXPECT_EQ(check.state, SignatureState::Error);
            EXPECT_NE(check.error, SignatureError::None);
        }
    }
}

TEST_F(OpenPgpSignatures, AHugeSignatureIsRefusedUnread) {
    // One byte over 1 MiB. Each byte is 0x89, which can start a binary signature packet, so it is
    // the size that is refused and not the format.
    s_dir->Write("huge.sig", std::string((1 << 20) + 1, '\x89'));
    const SignatureCheck check = Detached("huge.sig", kList);
    EXPECT_EQ(check.state, SignatureState::Error);
    EXPECT_EQ(check.error, SignatureError::TooLarge);
}

TEST_F(OpenPgpSignatures, KeysThatAreMissingExpiredOrRevokedSaySo) {
    // Carol's and erin's keys have both expired by now; the signing time tells them apart. Carol
    // signed on day 1, before her expiry on day 2, and erin on day 10, after hers on day 3. Bob's
    // key is in neither the user's home nor the distribution's folder.
    const struct {
        const char* signature;
        SignatureState expected;
    } cases[] = {
        {"bob.sig", SignatureState::NoPublicKey},
        {"carol.sig", SignatureState::ExpiredKey},
        {"erin.sig", SignatureState::SignatureAfterKeyExpiry},
        {"dave.sig", SignatureState::RevokedKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        const SignatureCheck check = Detached(c.signature, kList);
        EXPECT_EQ(check.state, c.expected);
        ASSERT_EQ(check.signatures.size(), 1U);
        EXPECT_FALSE(check.signatures[0].keyId.empty());
    }
    // The key to look up is named in full.
    EXPECT_EQ(Detached("bob.sig", kList).signatures[0].keyId, s_bob);
}

TEST_F(OpenPgpSignatures, DistributionKeyringsAreReadButNeverImported) {
    for (const char* name : {"frank.sig", "grace.sig"}) {
        SCOPED_TRACE(name);
        const SignatureCheck check = Detached(name, kList);
        ASSERT_EQ(check.state, SignatureState::Good);
        EXPECT_TRUE(check.signatures[0].distributionKeyring);
        EXPECT_EQ(check.signatures[0].validity, KeyValidity::Unknown);
        EXPECT_EQ(Detached(name, Tampered(kList)).state, SignatureState::Bad);
    }
    // Nothing was written to the user's home.
    const std::string user = s_dir->File("user");
    // The listing is compared before gpg is run directly on this home below, as that run could
    // itself write there.
    EXPECT_EQ(Output("cd " + Quote(user) + " && ls -A && sha256sum pubring.kbx trustdb.gpg"),
              s_userHome);
    const std::string keys = Output("gpg --homedir " + Quote(user) + " --with-colons --list-keys");
    EXPECT_EQ(keys.find("frank@"), std::string::npos);
    EXPECT_EQ(keys.find("grace@"), std::string::npos);
    // Without that folder they are unknown.
    m_options.distributionKeyringFolders.clear();
    EXPECT_EQ(Detached("frank.sig", kList).state, SignatureState::NoPublicKey);
}

TEST_F(OpenPgpSignatures, AClearSignedListCountsOnlyItsSignedText) {
    const std::string message = Slurp(s_dir->File("clear.asc"));
    std::string changed = message;
    // Turns debian-12 into dexian-12 in the signed text; the length stays the same and the armour
    // is untouched.
    changed[changed.find("debian-12") + 2] = 'x';
    const std::string second = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n"
                               "0000  evil.iso\n-----BEGIN PGP SIGNATURE-----\n\n"
                               "-----END PGP SIGNATURE-----\n";
    // Text outside the first message sets ignoredLines but does not spoil a good signature. With
    // the fake message in front the result is Error, as its signature block holds no packet, and
    // alice's good message behind it does not rescue it.
    const struct {
        const char* name;
        std::string bytes;
        SignatureState state;
        bool ignored;
    } cases[] = {
        {"as signed", message, SignatureState::Good, false},
        {"lines before and after", "0000  evil.iso\n" + message + "1111  evil.iso\n",
         SignatureState::Good, true},
        {"a second message", message + second, SignatureState::Good, true},
        {"a second message first", second + message, SignatureState::Error, true},
        {"signed text changed", changed, SignatureState::Bad, false},
    };
    const SignatureVerifier verifier(m_options);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FoundSignature> found = FindListSignatures("SHA256SUMS", c.bytes);
        ASSERT_FALSE(found.empty());
        ASSERT_EQ(found[0].format, SignatureFormat::OpenPgpClearSigned);
        ASSERT_TRUE(found[0].inList);
        const SignatureCheck check = verifier.VerifyList(found[0], c.bytes);
        EXPECT_EQ(check.state, c.state);
        EXPECT_EQ(check.ignoredLines, c.ignored);
        if (c.state == SignatureState::Good) {
            EXPECT_EQ(check.signedText, kList);
            EXPECT_EQ(check.signatures[0].signerEmail, "alice@example.org");
        }
    }
}

TEST_F(OpenPgpSignatures, AClearSignedCopyBesideAListSaysWhatItSigns) {
    // The list read beside it is not what was signed: the signed text is.
    for (const std::string& list : {kList, Tampered(kList)}) {
        // Unlike with a detached signature, a differing list does not make the result Bad: the
        // signed text stands by itself and listDiffers tells the caller.
        const SignatureCheck check = Detached("clear.asc", list);
        EXPECT_EQ(check.state, SignatureState::Good);
        EXPECT_EQ(check.signedText, kList);
        EXPECT_EQ(check.listDiffers, list != kList);
    }
    const SignatureVerifier verifier(m_options);
    // Refused even though the file named list holds the very text that was signed: a clear-signed
    // message does not count as a signature over a file.
    EXPECT_EQ(verifier
                  .VerifyFile(
                      {s_dir->File("clear.asc"), SignatureFormat::OpenPgpClearSigned, true, false},
                      s_dir->File("list"))
                  .state,
              SignatureState::Error);
}

TEST_F(OpenPgpSignatures, AMissingOrHungGpgIsAnErrorOfItsOwn) {
    m_options.gpgProgram = s_dir->File("no-such-gpg");
    SignatureCheck check = Detached("alice.sig", kList);
    EXPECT_EQ(check.state, SignatureState::Error);
    EXPECT_EQ(check.error, SignatureError::GpgMissing);

    // Answers GPGME's question for its version, then hangs.
    const std::string hung = s_dir->Write(
        "hung-gpg", "#!/bin/sh\nfor a; do [ \"$a\" = --version ] && exec gpg \"$@\"; done\n"
                    "exec sleep 60\n");
    Sh("chmod +x " + Quote(hung));
    m_options.gpgProgram = hung;
    // The script sleeps for 60 seconds against a limit of 1.5, so the timeout is what ends the
    // check. Passing --version on to the real gpg lets the check get as far as the hang.
    m_options.timeout = std::chrono::milliseconds(1500);
    check = Detached("alice.sig", kList);
    EXPECT_EQ(check.state, SignatureState::Error);
    EXPECT_EQ(check.error, SignatureError::GpgTimedOut);
}

TEST_F(OpenPgpSignatures, ASignatureOverTheFileItselfIsCheckedOverTheFile) {
    const std::string image = s_dir->Write("image.iso", kList);
    // alice.sig signs the bytes of kList, which is also what the image holds, so a copy of it
    // serves as the image's signature.
    Sh("cp " + Quote(s_dir->File("alice.sig")) + " " + Quote(image + ".sig"));
    const std::vector<FoundSignature> found = FindFileSignatures(image);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_TRUE(found[0].overFile);
    const SignatureVerifier verifier(m_options);
    EXPECT_EQ(verifier.VerifyFile(found[0], image).state, SignatureState::Good);
    s_dir->Write("image.iso", Tampered(kList));
    // found[0] is reused as it was and only the image has new contents, so the verifier has to
    // read the file again at each call.
    EXPECT_EQ(verifier.VerifyFile(found[0], image).state, SignatureState::Bad);
}

} // namespace
