// Signify and minisign signatures made by the tools themselves, checked with
// the keys of a key folder.
#include "signatures/Ed25519KeyFile.h"
#include "signatures/SignatureTools.h"
#include "signatures/SignatureVerifier.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace signature_tools;

namespace {

// Runs the verifier over signatures that signify and minisign have just made, and over damaged
// copies of them. The fixture makes key pairs in a secret folder the verifier is not told about; a
// test then copies a public key into a searched folder and checks again, so the same signature
// goes from NoPublicKey to Good. The signature file is read afresh at each check, so a test can
// overwrite it in between. The plain tests at the end need no signing tool.
class Ed25519Signatures : public ::testing::Test {
protected:
    void SetUp() override {
        m_keys = m_dir.File("keys");
        Sh("mkdir " + Quote(m_keys) + " " + Quote(m_dir.File("secret")));
        // SetUp makes no folder named empty, and it comes first, so finding an installed key means
        // going on to the second folder.
        m_options.keyFolders = {m_dir.File("empty"), m_keys};
        m_list = m_dir.Write("SHA256", kList);
    }

    // A signify key pair named NAME.pub / NAME.sec in the secret folder.
    void SignifyKey(const std::string& name) {
        const std::string base = m_dir.File("secret/" + name);
        // -n makes a key without a passphrase, as Sh leaves nothing on standard input to answer a
        // prompt. A failed ASSERT_EQ leaves this helper only; the calling test runs on.
        ASSERT_EQ(
            Sh("signify-openbsd -G -n -p " + Quote(base + ".pub") + " -s " + Quote(base + ".sec")),
            0);
    }
    // The path is the same on each call, so a later signature replaces an earlier one. EXPECT_EQ
    // is used because gtest's ASSERT macros return no value and cannot stand in a function that
    // returns a string.
    std::string SignifySign(const std::string& key, const std::string& flags) {
        const std::string out = m_dir.File("SHA256.sig");
        EXPECT_EQ(Sh("signify-openbsd -S " + flags + " -s " +
                     Quote(m_dir.File("secret/" + key + ".sec")) + " -m " + Quote(m_list) + " -x " +
                     Quote(out)),
                  0);
        return out;
    }
    void Install(const std::string& from, const std::string& as) {
        Sh("cp " + Quote(m_dir.File("secret/" + from)) + " " + Quote(m_keys + "/" + as));
    }

    // A new verifier for each call picks up the current m_options. The format comes from the
    // file's contents, not its name, and both flags are false because the signature is a separate
    // file made over the list.
    SignatureCheck Check(const std::string& signature, const std::string& list) const {
        const SignatureVerifier verifier(m_options);
        return verifier.VerifyList(
            {signature, DetectSignatureFormat(Slurp(signature)), false, false}, list);
    }

    TempDir m_dir;
    std::string m_keys;
    std::string m_list;
    SignatureOptions m_options;
};

TEST_F(Ed25519Signatures, SignifyUsesTheKeyItsCommentNames) {
    if (!Has("signify-openbsd"))
        GTEST_SKIP() << "signify-openbsd is not installed";
    SignifyKey("openbsd-74-base");
    SignifyKey("openbsd-74-pkg");
    const std::string signature = SignifySign("openbsd-74-base", "");
    EXPECT_EQ(DetectSignatureFormat(Slurp(signature)), SignatureFormat::Signify);

    // No key yet: the key file to get is named.
    SignatureCheck check = Check(signature, kList);
    EXPECT_EQ(check.state, SignatureState::NoPublicKey);
    ASSERT_EQ(check.signatures.size(), 1U);
    EXPECT_EQ(check.signatures[0].keyFile, "openbsd-74-base.pub");
    EXPECT_EQ(check.signatures[0].keyId.size(), 16U);

    // Another key under the name the comment gives is never used.
    Install("openbsd-74-pkg.pub", "openbsd-74-base.pub");
    // The state is NoPublicKey and not Bad: the key's number does not match the signature's, so
    // this key proves nothing about the list.
    EXPECT_EQ(Check(signature, kList).state, SignatureState::NoPublicKey);

    Install("openbsd-74-pkg.pub", "openbsd-74-pkg.pub");
    Install("openbsd-74-base.pub", "openbsd-74-base.pub");
    check = Check(signature, kList);
    EXPECT_EQ(check.state, SignatureState::Good);
    EXPECT_EQ(check.kind, SignatureKind::Signify);
    EXPECT_EQ(check.signatures[0].keyFile, m_keys + "/openbsd-74-base.pub");
    EXPECT_EQ(check.signatures[0].validity, KeyValidity::NotApplicable);
    EXPECT_EQ(check.signedText, kList);
    EXPECT_FALSE(check.listDiffers);
    EXPECT_EQ(Check(signature, Tampered(kList)).state, SignatureState::Bad);
    EXPECT_EQ(Check(signature, kOtherList).state, SignatureState::Bad);
}

TEST_F(Ed25519Signatures, SignifysEmbeddedMessageIsWhatIsRead) {
    if (!Has("signify-openbsd"))
        GTEST_SKIP() << "signify-openbsd is not installed";
    SignifyKey("openbsd-74-base");
    // The signature's comment still says openbsd-74-base.pub, which is not in the key folder, so
    // only the key number can lead to renamed.pub.
    Install("openbsd-74-base.pub", "renamed.pub");
    const std::string signature = SignifySign("openbsd-74-base", "-e");
    // Found by its number when the named file is not there.
    SignatureCheck check = Check(signature, {});
    // An empty list does not stop the check: the signed text comes from the signature file, and
    // listDiffers reports that the caller's list is another.
    EXPECT_EQ(check.state, SignatureState::Good);
    EXPECT_EQ(check.signedText, kList);
    EXPECT_TRUE(check.listDiffers);
    check = Check(signature, kList);
    EXPECT_FALSE(check.listDiffers);

    const std::string bytes = Slurp(signature);
    // The inner find gives the first line feed and the outer one the second, so the substring
    // keeps the comment and signature lines; a changed message follows them.
    m_dir.Write("SHA256.sig",
                bytes.substr(0, bytes.find('\n', bytes.find('\n') + 1) + 1) + Tampered(kList));
    // The caller's list is the genuine one, so Bad can only come from the message inside the file.
    EXPECT_EQ(Check(signature, kList).state, SignatureState::Bad);
}

TEST_F(Ed25519Signatures, MinisignFindsItsKeyByKeyId) {
    if (!Has("minisign"))
        GTEST_SKIP() << "minisign is not installed";
    // Keys a and z lie in the searched folder under names that sort before and after
    // some-name.pub, so taking the first or last file would pick a wrong key.
    for (const char* other : {"a", "z"})
        ASSERT_EQ(Sh("minisign -G -W -p " + Quote(m_keys + "/" + other + ".pub") + " -s " +
                     Quote(m_dir.File(std::string("secret/") + other + ".key"))),
                  0);
    ASSERT_EQ(Sh("minisign -G -W -p " + Quote(m_dir.File("secret/project.pub")) + " -s " +
                 Quote(m_dir.File("secret/project.key"))),
              0);
    const std::string key = m_dir.File("secret/project.key");
    const std::string prehashed = m_dir.File("SHA256SUMS.minisig");
    const std::string legacy = m_dir.File("legacy.minisig");
    // Without -l minisign signs a hash of the file; the -l signature below is over the file's own
    // bytes. Both forms have to verify with one key.
    ASSERT_EQ(Sh("minisign -S -s " + Quote(key) + " -m " + Quote(m_list) + " -x " +
                 Quote(prehashed) + " -t 'release 1.2'"),
              0);
    ASSERT_EQ(
        Sh("minisign -S -l -s " + Quote(key) + " -m " + Quote(m_list) + " -x " + Quote(legacy)), 0);
    const std::string keyLine = Slurp(m_dir.File("secret/project.pub"));
    // As minisign names it in the key file's comment.
    const std::size_t idAt = keyLine.find("public key ") + 11;
    const std::string keyId = keyLine.substr(idAt, keyLine.find('\n') - idAt);

    for (const std::string& signature : {prehashed, legacy}) {
        SCOPED_TRACE(signature);
        EXPECT_EQ(DetectSignatureFormat(Slurp(signature)), SignatureFormat::Minisign);
        SignatureCheck check = Check(signature, kList);
        EXPECT_EQ(check.state, SignatureState::NoPublicKey);
        ASSERT_EQ(check.signatures.size(), 1U);
        EXPECT_EQ(check.signatures[0].keyId, keyId);
    }
    Install("project.pub", "some-name.pub");
    for (const std::string& signature : {prehashed, legacy}) {
        SCOPED_TRACE(signature);
        SignatureCheck check = Check(signature, kList);
        EXPECT_EQ(check.state, SignatureState::Good);
        EXPECT_EQ(check.kind, SignatureKind::Minisign);
        EXPECT_EQ(check.signatures[0].keyFile, m_keys + "/some-name.pub");
        EXPECT_EQ(check.signatures[0].keyId, keyId);
        EXPECT_EQ(Check(signature, Tampered(kList)).state, SignatureState::Bad);
    }
    EXPECT_EQ(Check(prehashed, kList).signatures[0].trustedComment, "release 1.2");

    // The trusted comment is signed too.
    std::string bytes = Slurp(prehashed);
    // Old and new text are both 11 characters, so nothing else in the file moves. The signature
    // over the list stays intact; what breaks is minisign's second signature, which covers the
    // first one and the trusted comment.
    bytes.replace(bytes.find("release 1.2"), 11, "release 1.3");
    m_dir.Write("SHA256SUMS.minisig", bytes);
    EXPECT_EQ(Check(prehashed, kList).state, SignatureState::Bad);
}

TEST_F(Ed25519Signatures, MalformedSignaturesAreErrorsNeverGood) {
    const std::string line = "RWRmSFvFGfu6Krlahp8cc6u10Qygq4WladWKctqAnpK0yMCS5/SbEBVLbbemwNvx"
                             "TtKiRsJ4RkIR86cL0cCNVJE7rbzmu83oFQw=";
    // The truncated case keeps 60 characters, a multiple of four, so it still decodes, to 45
    // bytes, and has to be refused for its length. The huge case goes over 1048576 bytes by the
    // lines in front of its padding. Text of no known format gives Malformed as well.
    const struct {
        const char* name;
        std::string bytes;
        SignatureError error;
    } cases[] = {
        {"comment alone", "untrusted comment: verify with k.pub\n", SignatureError::Malformed},
        {"no line feed after the signature", "untrusted comment: verify with k.pub\n" + line,
         SignatureError::Malformed},
        {"truncated base64", "untrusted comment: x\n" + line.substr(0, 60) + "\n",
         SignatureError::Malformed},
        {"not base64", "untrusted comment: x\n" + std::string(line.size(), '*') + "\n",
         SignatureError::Malformed},
        {"minisign without its global signature",
         "untrusted comment: x\n" + line + "\ntrusted comment: t\n", SignatureError::Malformed},
        {"huge", "untrusted comment: x\n" + line + "\n" + std::string(1 << 20, 'a'),
         SignatureError::TooLarge},
        {"nothing known", "hello\n", SignatureError::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.Write("case.sig", c.bytes);
        const SignatureCheck check = Check(path, kList);
        EXPECT_EQ(check.state, SignatureState::Error);
        EXPECT_EQ(check.error, c.error);
    }
}

TEST(Ed25519KeyFile, KeyNumbersReadAsEachToolShowsThem) {
    // Stored order gives signify's text. Read from the last byte the number is 059888DC3DEAA981,
    // and without its leading zero minisign's text has 15 digits.
    const KeyNumber number{0x81, 0xA9, 0xEA, 0x3D, 0xDC, 0x88, 0x98, 0x05};
    EXPECT_EQ(SignifyKeyText(number), "81A9EA3DDC889805");
    // minisign: a little-endian number, printed without leading zeros.
    EXPECT_EQ(MinisignKeyText(number), "59888DC3DEAA981");
    EXPECT_EQ(MinisignKeyText(KeyNumber{}), "0");
}

TEST(SignatureFinder, ListsTheSignaturesBesideAListInOrder) {
    TempDir dir;
    const std::string list = dir.Write("SHA256SUMS", kList);
    dir.Write("SHA256SUMS.minisig", "untrusted comment: x\nA\ntrusted comment: y\nB\n");
    dir.Write("SHA256SUMS.sign", "\x89\x01");
    dir.Write("SHA256SUMS.asc", "-----BEGIN PGP SIGNATURE-----\n");
    dir.Write("SHA256SUMS.sig", "untrusted comment: verify with k.pub\nA\n");
    // A folder with a signature's name must not be listed, which is why four are found out of five
    // names.
    Sh("mkdir " + Quote(dir.File("SHA256SUMS.gpg")));
    const std::vector<FoundSignature> found = FindListSignatures(list, kList);
    ASSERT_EQ(found.size(), 4U);
    EXPECT_EQ(found[0].path, list + ".sign");
    EXPECT_EQ(found[0].format, SignatureFormat::OpenPgpBinary);
    EXPECT_EQ(found[1].format, SignatureFormat::OpenPgpArmoured);
    EXPECT_EQ(found[2].format, SignatureFormat::Signify);
    EXPECT_EQ(found[3].format, SignatureFormat::Minisign);
    // The same names, read as signatures over the file itself.
    const std::vector<FoundSignature> overFile = FindFileSignatures(list);
    // Only .sig and .asc count here, and .sig comes first although the list search puts .asc
    // before it.
    ASSERT_EQ(overFile.size(), 2U);
    EXPECT_EQ(overFile[0].path, list + ".sig");
    EXPECT_EQ(overFile[1].path, list + ".asc");
    EXPECT_TRUE(overFile[0].overFile && overFile[1].overFile);
    EXPECT_FALSE(found[0].overFile);
}

TEST(SignatureOptions, TheUsersKeyFolderFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv can invalidate the pointer getenv returned; old is later only tested
    // for null.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(UserKeyFolder(), "/somewhere/config/quorbix/keys");
    EXPECT_EQ(DefaultSignatureOptions().keyFolders.front(), "/somewhere/config/quorbix/keys");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_TRUE(UserKeyFolder().ends_with("/.config/quorbix/keys"));
    // The environment belongs to the whole process, so the value is put back. The checks above are
    // EXPECT macros, which carry on after a failure, so this point is still reached.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
