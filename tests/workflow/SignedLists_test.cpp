// Signed checksum lists as the windows read them, signed by the real tools
// (gpg, signify-openbsd, minisign) with keys in a throw-away GNUPGHOME and
// XDG_CONFIG_HOME: the main window's file work, the file list's batch and a
// checked list (--check) each give the verdict with the signature's state and
// signer, and a changed list or a line outside a clear-signed list's signed
// part never gives a match.
#include "engines/FileRunEvents.h"
#include "engines/HexText.h"
#include "engines/mod_Hash.h"
#include "signatures/SignatureTools.h"
#include "support/TempDir.h"
#include "workflow/BatchSource.h"
#include "workflow/FileBatch.h"
#include "workflow/FileWork.h"
#include "workflow/IFileView.h"
#include "workflow/WindowState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace signature_tools;

namespace {

// The bytes of file.iso in most tests; the lists are built from their digest, so changing this
// text changes both sides together.
const std::string kFile = "abc";

// The digest in lower case, the way sha256sum writes it into a list. The cast to unsigned char is
// needed because tolower is undefined for negative values.
std::string Sha256(const std::string& bytes) {
    std::string hex = HashBytes(SelectDigest(HashRow::SHA, 1), bytes.data(), bytes.size());
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// Stands in for the window and the run's listener at once and keeps just what the tests ask about:
// the last verdict shown for the SHA row and the outcome of the run. Both stay empty until the
// matching call arrives.
class Verdicts : public IFileView, public IFileRunEvents {
public:
    void ShowFilePage() override {}
    void RepaintWindow() override {}
    void ShowFileResults(const FileResults&) override {}
    void ShowDigest(HashRow, const std::string&) override {}
    void ShowAlgorithm(HashRow, std::int32_t) override {}
    void RestoreSetting(HashRow, std::int32_t) override {}
    // The last call wins, and an empty verdict clears an earlier one, so the tests see what the
    // row would show at the end.
    void ShowVerdict(HashRow row, const std::optional<DigestVerdict>& verdict) override {
        if (row == HashRow::SHA)
            sha = verdict;
    }
    void RunBegan(FileRunKind) override {}
    void PassBegan(HashRow, const DigestAlgorithm&) override {}
    void PassReached(HashRow, double) override {}
    void PassEnded(HashRow, bool) override {}
    void RunEnded(FileRunKind, const FileRunOutcome& outcome) override { ended = outcome; }

    std::optional<DigestVerdict> sha;
    std::optional<FileRunOutcome> ended;
};

// The keys are made once for the suite, since that is slow and they never change, while each test
// gets its own m_dir for lists and files. A null s_dir means that there are no usable keys, and
// SetUp then skips the test.
class SignedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Has("gpg") || !Has("signify-openbsd") || !Has("minisign"))
            return;
        s_dir = std::make_unique<TempDir>();
        const std::string signer = s_dir->File("signer");
        // Two keyrings keep the roles apart: the signer's holds both secret keys, the user's gets
        // alice's public key alone. Signing with bob's key therefore yields a signature the user
        // has no key for.
        const std::string user = s_dir->File("user");
        const std::string keys = s_dir->File("config/quorbix/keys");
        Sh("mkdir -m 700 " + Quote(signer) + " " + Quote(user) + " && mkdir -p " + Quote(keys));
        // An empty passphrase and loopback pinentry keep gpg from prompting. The string ends in
        // --homedir so that each use can append the keyring it wants.
        const std::string gpg = "gpg --batch --passphrase '' --pinentry-mode loopback --homedir ";
        bool ok = true;
        // Once a step fails, ok stays false and short-circuits the remaining commands.
        for (const char* who : {"alice", "bob"})
            ok = ok && Sh(gpg + Quote(signer) + " --quick-gen-key '" + who + " Signer <" + who +
                          "@example.org>' ed25519 sign never") == 0;
        // The user has alice's key, not bob's.
        ok = ok &&
             Sh(gpg + Quote(signer) + " --export alice | " + gpg + Quote(user) + " --import") == 0;
        // -n here and -W for minisign make keys without a password, so signing needs no terminal.
        // The public halves go into the keys folder under the configuration folder; the secret
        // ones stay outside it.
        ok = ok && Sh("signify-openbsd -G -n -p " + Quote(keys + "/project.pub") + " -s " +
                      Quote(s_dir->File("project.sec"))) == 0;
        ok = ok && Sh("minisign -G -W -p " + Quote(keys + "/minisign.pub") + " -s " +
                      Quote(s_dir->File("minisign.key"))) == 0;
        // Dropping the folder makes SetUp skip the tests instead of running them with half the
        // keys.
        if (!ok)
            s_dir.reset();
        s_gpg = gpg + Quote(signer);
        // The environment reaches the tools started by the code under test, so they see the user's
        // keyring and key files. The tests' own signing is unaffected, as s_gpg names the signer's
        // keyring outright.
        setenv("GNUPGHOME", user.c_str(), 1);
        setenv("XDG_CONFIG_HOME", s_dir ? s_dir->File("config").c_str() : "/nonexistent", 1);
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override {
        if (!s_dir)
            GTEST_SKIP() << "gpg, signify-openbsd or minisign is missing";
    }

    // A folder with file.iso ("abc") and a list signed by `sign`, which is
    // given the list's path; `tamper` changes the list after it was signed.
    std::string Folder(const std::string& listName, const std::string& list,
                       const std::string& sign, bool tamper) {
        // The folder has the same name on each call, so a test that calls this repeatedly must
        // remove it in between, or old signatures stay beside the new list.
        const std::string folder = m_dir.File("pub");
        Sh("mkdir -p " + Quote(folder));
        m_dir.Write("pub/file.iso", kFile);
        const std::string path = m_dir.Write("pub/" + listName, list);
        // The quoted path is appended as the last argument. Passing "true" as the command ignores
        // it and succeeds, which leaves the list unsigned.
        EXPECT_EQ(Sh(sign + " " + Quote(path)), 0) << sign;
        // The list is read back from disk, not taken from the argument, because the signing
        // command may have rewritten it, as clear-signing does.
        if (tamper)
            m_dir.Write("pub/" + listName, Tampered(Slurp(path)));
        return folder;
    }

    // The main window's verdict on the SHA row, and the run's end.
    Verdicts MainWindow(const std::string& folder) {
        Verdicts seen;
        AppState state;
        WindowState window;
        // These are declared before the FileWork, so they are destroyed after it and its callback
        // can still use them while it shuts down.
        std::mutex mutex;
        std::condition_variable woken;
        bool wake = false;
        FileWork work(state, window, seen, seen, [&] {
            const std::lock_guard lock(mutex);
            wake = true;
            woken.notify_all();
        });
        EXPECT_TRUE(work.Submit(folder + "/file.iso"));
        // Plays the window's event loop: wait to be woken, then let the work advance. The bound
        // turns a hang into a failure below: 1000 waits of at most 50 ms are about 50 seconds.
        for (int i = 0; work.Busy() && i < 1000; ++i) {
            std::unique_lock lock(mutex);
            // The flag keeps a wake-up that came before this wait from being lost; the timeout
            // goes on to Advance even without one.
            woken.wait_for(lock, std::chrono::milliseconds(50), [&] { return wake; });
            wake = false;
            // The lock must be released before Advance: the callback takes the same mutex, and
            // locking it twice on one thread would deadlock.
            lock.unlock();
            work.Advance();
        }
        EXPECT_FALSE(work.Busy());
        return seen;
    }

    // Runs the items to their end and returns the result for file.iso. One algorithm is chosen for
    // each row; the SHA one has to be SHA-256, as that is what the lists hold.
    static BatchResult RunOne(std::vector<BatchItem> items) {
        FileBatch batch(
            std::move(items),
            {&SelectDigest(HashRow::MD, 0), &SelectDigest(HashRow::SHA, 1),
             &SelectDigest(HashRow::CRC, 0)},
            [] {}, 1);
        batch.Start();
        // The callback passed above does nothing, so the end is found by polling.
        while (!batch.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The batch may hold other rows too, such as the list itself or other.iso, and a result
        // knows its file only by row number, so the name is looked up through the batch.
        std::vector<BatchResult> results = batch.TakeFinished();
        for (BatchResult& result : results)
            if (batch.Item(result.row).name.ends_with("file.iso"))
                return result;
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an empty result lets the caller go on.
        ADD_FAILURE() << "file.iso was not in the batch";
        return {};
    }
    // The file list's verdict for file.iso, opened on the folder.
    static BatchResult FileList(const std::string& folder) {
        return RunOne(CollectBatchFiles({folder}, "/").items);
    }
    // The verdict for file.iso of `--check LIST`.
    static BatchResult Checked(const std::string& list) {
        int error = 0;
        // The error number is not looked at; an empty source is reported as the failure.
        std::optional<BatchSource> source = BatchFromChecksumList(list, "/", error);
        if (!source) {
            ADD_FAILURE() << "no rows in " << list;
            return {};
        }
        return RunOne(std::move(source->items));
    }

    static std::unique_ptr<TempDir> s_dir;
    static std::string s_gpg;
    TempDir m_dir;
};

std::unique_ptr<TempDir> SignedLists::s_dir;
std::string SignedLists::s_gpg;

TEST_F(SignedLists, EveryWindowSaysWhoSignedAndAChangedListGivesNoMatch) {
    // other.iso is listed but never created, so a checked list also carries a row whose file is
    // absent.
    const std::string sums = Sha256(kFile) + "  file.iso\n" + Sha256("x") + "  other.iso\n";
    const std::string detach = s_gpg + " --yes -u alice@example.org --detach-sign";
    // One way of signing a list and what each of the three readers must say about it. An empty
    // signer matches anything, since find("") returns 0, so those cases make no claim about who
    // signed.
    struct Case {
        const char* what;
        std::string listName;
        std::string list;
        std::string sign; // takes the list's path
        bool tamper;
        SignatureState state;
        SignatureKind kind;
        std::string signer; // a part of the user ID or key file
        bool matches;
    };
    // The signify and minisign commands end in -m because the appended path becomes its argument.
    // In the embedded case the .sig carries the old two-line list while the list beside it is
    // replaced by a single line with the right digest for file.iso; it must still count as bad. A
    // missing public key, unlike a bad signature, does not withhold the match.
    const Case cases[] = {
        {"gpg, SHA256SUMS.gpg", "SHA256SUMS", sums,
         "f() { " + detach + " -o \"$1.gpg\" \"$1\"; }; f", false, SignatureState::Good,
         SignatureKind::OpenPgp, "alice Signer <alice@example.org>", true},
        {"gpg, one digit changed", "SHA256SUMS", sums,
         "f() { " + detach + " -o \"$1.gpg\" \"$1\"; }; f", true, SignatureState::Bad,
         SignatureKind::OpenPgp, "", false},
        {"gpg, a key the user lacks", "SHA256SUMS", sums,
         "f() { " + s_gpg + " --yes -u bob@example.org --detach-sign -o \"$1.sig\" \"$1\"; }; f",
         false, SignatureState::NoPublicKey, SignatureKind::OpenPgp, "", true},
        {"gpg, clear-signed", "CHECKSUM", sums,
         "f() { " + s_gpg +
             " --yes -u alice@example.org --clearsign -o \"$1.asc\" \"$1\" && "
             "mv \"$1.asc\" \"$1\"; }; f",
         false, SignatureState::Good, SignatureKind::OpenPgp, "alice", true},
        {"signify, SHA256.sig", "SHA256", sums,
         "signify-openbsd -S -s " + Quote(s_dir->File("project.sec")) + " -x \"$0.sig\" -m", false,
         SignatureState::Good, SignatureKind::Signify, "project.pub", true},
        {"signify, one digit changed", "SHA256", sums,
         "signify-openbsd -S -s " + Quote(s_dir->File("project.sec")) + " -x \"$0.sig\" -m", true,
         SignatureState::Bad, SignatureKind::Signify, "", false},
        {"signify, another message embedded", "SHA256", sums,
         "f() { signify-openbsd -S -e -s " + Quote(s_dir->File("project.sec")) +
             " -x \"$1.sig\" -m \"$1\" && printf '%s  file.iso\\n' " + Sha256(kFile) +
             " > \"$1\"; }; f",
         false, SignatureState::Bad, SignatureKind::Signify, "", false},
        {"minisign, SHA256SUMS.minisig", "SHA256SUMS", sums,
         "minisign -S -s " + Quote(s_dir->File("minisign.key")) + " -x \"$0.minisig\" -m", false,
         SignatureState::Good, SignatureKind::Minisign, "minisign.pub", true},
        {"minisign, one digit changed", "SHA256SUMS", sums,
         "minisign -S -s " + Quote(s_dir->File("minisign.key")) + " -x \"$0.minisig\" -m", true,
         SignatureState::Bad, SignatureKind::Minisign, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases share a list name, so a signature left from the case before, such as
        // SHA256SUMS.gpg, would lie beside the next list.
        Sh("rm -rf " + Quote(m_dir.File("pub")));
        // sh -c 'CMD "$0"' path: the list's path is $0 (or $1 inside f).
        const std::string folder =
            Folder(c.listName, c.list, "sh -c " + Quote(c.sign + " \"$0\""), c.tamper);

        const Verdicts main = MainWindow(folder);
        // Fatal checks, because the lines below read through both optional values.
        ASSERT_TRUE(main.sha);
        ASSERT_TRUE(main.sha->signature);
        EXPECT_EQ(main.sha->match, c.matches);
        EXPECT_EQ(main.sha->signature->state, c.state);
        EXPECT_EQ(main.sha->signature->kind, c.kind);
        EXPECT_EQ(main.sha->signature->listName, c.listName);
        const SignatureResult& signer = main.sha->signature->signer;
        // gpg signers are known by user ID, signify and minisign ones by key file. Searching the
        // two joined together lets one column serve all the tools.
        EXPECT_NE((signer.userId + signer.keyFile).find(c.signer), std::string::npos)
            << signer.userId << signer.keyFile;
        // Without the key there is no name to show, and the empty signer above proved nothing, so
        // the key's ID must be there to tell the user which key is wanted.
        if (c.state == SignatureState::NoPublicKey) {
            EXPECT_FALSE(signer.keyId.empty());
        }
        // The run's end says it too.
        ASSERT_TRUE(main.ended);
        ASSERT_EQ(main.ended->signatures.size(), 1U);
        EXPECT_EQ(main.ended->signatures[0]->state, c.state);

        // The main window expresses a bad signature as no match plus the state, while the batch
        // has a verdict of its own for it.
        const BatchVerdict expected = c.matches ? BatchVerdict::Match : BatchVerdict::BadSignature;
        for (const BatchResult& result : {FileList(folder), Checked(folder + "/" + c.listName)}) {
            EXPECT_EQ(result.verdict, expected);
            ASSERT_TRUE(result.signature);
            EXPECT_EQ(result.signature->state, c.state);
        }
    }
}

// Inside the signed part there is only other.iso, so the signature itself is good; what is tested
// is that the line for file.iso in front of it, whose digest is right, is ignored by all three
// readers.
TEST_F(SignedLists, OnlyTheSignedPartOfAClearSignedListCounts) {
    // Someone puts the file's digest before the armour of a list that, in
    // its signed part, names other files only.
    const std::string folder =
        Folder("CHECKSUM", Sha256("x") + "  other.iso\n",
               "sh -c " + Quote(s_gpg +
                                " --yes -u alice@example.org --clearsign -o \"$0.asc\" \"$0\" && "
                                "{ printf '%s  file.iso\\n' " +
                                Sha256(kFile) + "; cat \"$0.asc\"; } > \"$0\""),
               false);
    const Verdicts main = MainWindow(folder);
    // Either no verdict at all or one without a match will do.
    EXPECT_FALSE(main.sha && main.sha->match);
    EXPECT_NE(FileList(folder).verdict, BatchVerdict::Match);
    int error = 0;
    const std::optional<BatchSource> checked =
        BatchFromChecksumList(folder + "/CHECKSUM", "/", error);
    // A source must exist: the list still has its signed row for other.iso. This also guards the
    // loop from reading an empty optional.
    ASSERT_TRUE(checked);
    for (const BatchItem& item : checked->items)
        EXPECT_NE(item.name, "file.iso");
}

// The counterpart to the signed cases: a plain list still gives a match, and the signature stays
// absent rather than being reported as bad or unknown.
TEST_F(SignedLists, AnUnsignedListGivesVerdictsWithoutSignature) {
    const std::string folder = Folder("SHA256SUMS", Sha256(kFile) + "  file.iso\n", "true", false);
    const Verdicts main = MainWindow(folder);
    ASSERT_TRUE(main.sha);
    EXPECT_TRUE(main.sha->match);
    EXPECT_FALSE(main.sha->signature);
    ASSERT_TRUE(main.ended);
    EXPECT_TRUE(main.ended->signatures.empty());
    const BatchResult listed = FileList(folder);
    EXPECT_EQ(listed.verdict, BatchVerdict::Match);
    EXPECT_FALSE(listed.signature);
}

// The list is unsigned here, so the single signature reported at the run's end can only be the one
// over file.iso.
TEST_F(SignedLists, AFilesOwnSignatureIsCheckedAndSaid) {
    const std::string folder = Folder("SHA256SUMS", Sha256(kFile) + "  file.iso\n", "true", false);
    ASSERT_EQ(Sh(s_gpg + " --yes -u alice@example.org --detach-sign -o " +
                 Quote(folder + "/file.iso.sig") + " " + Quote(folder + "/file.iso")),
              0);
    Verdicts main = MainWindow(folder);
    ASSERT_TRUE(main.ended);
    ASSERT_EQ(main.ended->signatures.size(), 1U);
    EXPECT_TRUE(main.ended->signatures[0]->overFile);
    EXPECT_EQ(main.ended->signatures[0]->state, SignatureState::Good);
    // For a signature over a file, listName holds the name of that file.
    EXPECT_EQ(main.ended->signatures[0]->listName, "file.iso");

    // The content changes but file.iso.sig is left as it was, so the same signature must now be
    // reported as bad.
    m_dir.Write("pub/file.iso", "abd");
    main = MainWindow(folder);
    ASSERT_TRUE(main.ended);
    ASSERT_EQ(main.ended->signatures.size(), 1U);
    EXPECT_EQ(main.ended->signatures[0]->state, SignatureState::Bad);
}

// The file list checks a file's own detached signature too, however its row
// came (a folder's walk, files named, a checked list): a good one is said
// with the match, a bad one (over other bytes) makes the row a problem even
// though the list beside it matches, and a file without one says nothing of
// it. The walk knows the signed files from the folder's listing: a folder
// named like a signature marks nothing, nor does a signature file itself.
TEST_F(SignedLists, TheFileListChecksEachFilesOwnSignature) {
    const std::string folder = m_dir.File("own");
    // A folder whose name looks like the signature of d.iso; creating it with -p creates the
    // folder around it as well.
    Sh("mkdir -p " + Quote(folder + "/d.iso.sig"));
    for (const char* name : {"a.iso", "b.iso", "c.iso", "d.iso"})
        m_dir.Write(std::string("own/") + name, std::string(name) + " bytes");
    // Kept outside the folder so that it does not become a row. Signing it and naming the result
    // b.iso.asc gives b.iso a well-formed signature over the wrong bytes.
    const std::string other = m_dir.Write("other", "other bytes");
    ASSERT_EQ(Sh(s_gpg + " --yes -u alice@example.org --detach-sign -o " +
                 Quote(folder + "/a.iso.sig") + " " + Quote(folder + "/a.iso")),
              0);
    ASSERT_EQ(Sh(s_gpg + " --yes -u alice@example.org --armor --detach-sign -o " +
                 Quote(folder + "/b.iso.asc") + " " + Quote(other)),
              0);
    std::string sums;
    // d.iso is left out, so it appears only when the folder is walked.
    for (const char* name : {"a.iso", "b.iso", "c.iso"})
        sums += Sha256(std::string(name) + " bytes") + "  " + name + "\n";
    const std::string list = m_dir.Write("own/SHA256SUMS", sums);

    const auto named = [&] {
        std::vector<std::string> paths;
        for (const char* name : {"a.iso", "b.iso", "c.iso"})
            paths.push_back(folder + "/" + name);
        return CollectBatchFiles(paths, "/").items;
    };
    const auto checked = [&] {
        int error = 0;
        std::optional<BatchSource> source = BatchFromChecksumList(list, "/", error);
        // An unreadable list gives no items, and the marks expected for a.iso and b.iso then fail
        // below.
        return source ? std::move(source->items) : std::vector<BatchItem>{};
    };
    const std::pair<const char*, std::vector<BatchItem>> sources[] = {
        {"folder", CollectBatchFiles({folder}, "/").items},
        {"named", named()},
        {"checked list", checked()},
    };
    for (const auto& [how, items] : sources) {
        SCOPED_TRACE(how);
        // Looking up an absent name gives false, so the positive checks also prove that the row
        // exists, while the negative ones do not. That is why d.iso is checked only for the
        // folder, the one source that can hold it.
        std::map<std::string, bool> marked;
        for (const BatchItem& item : items)
            marked[item.name] = item.signedBeside;
        EXPECT_TRUE(marked["a.iso"]);
        EXPECT_TRUE(marked["b.iso"]);
        EXPECT_FALSE(marked["c.iso"]);
        if (how == std::string("folder")) {
            EXPECT_FALSE(marked["d.iso"]) << "a folder is no signature";
            EXPECT_FALSE(marked["a.iso.sig"]);
        }

        FileBatch batch(
            items, {&SelectDigest(HashRow::SHA, 1)}, [] {}, 2);
        batch.Start();
        while (!batch.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::map<std::string, BatchResult> rows;
        // Keyed by the path below the folder; the + 1 skips the slash, so ".../own/a.iso" becomes
        // "a.iso".
        for (BatchResult& result : batch.TakeFinished())
            rows[batch.Item(result.row).path.substr(folder.size() + 1)] = std::move(result);

        // The references stay valid while later lookups add entries, because a map does not move
        // its elements.
        const BatchResult& good = rows["a.iso"];
        EXPECT_EQ(good.verdict, BatchVerdict::Match);
        ASSERT_TRUE(good.fileSignature);
        EXPECT_TRUE(good.fileSignature->overFile);
        EXPECT_EQ(good.fileSignature->state, SignatureState::Good);
        EXPECT_EQ(good.fileSignature->listName, "a.iso");
        EXPECT_EQ(good.fileSignature->signatureName, "a.iso.sig");
        EXPECT_EQ(good.fileSignature->signer.signerName, "alice Signer");

        const BatchResult& bad = rows["b.iso"];
        EXPECT_EQ(bad.verdict, BatchVerdict::BadSignature) << "its list matches";
        ASSERT_TRUE(bad.fileSignature);
        EXPECT_EQ(bad.fileSignature->state, SignatureState::Bad);
        EXPECT_EQ(bad.fileSignature->signatureName, "b.iso.asc");
        // The two fields are independent: signature speaks for the list the digest came from,
        // fileSignature for the file itself.
        EXPECT_FALSE(bad.signature) << "the list itself is not signed";

        // With no signature of its own, the file is judged by the list alone.
        EXPECT_EQ(rows["c.iso"].verdict, BatchVerdict::Match);
        EXPECT_FALSE(rows["c.iso"].fileSignature);
    }
}

} // namespace
