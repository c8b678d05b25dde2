// The file list's model and the proxy over it keep Qt's model rules (Qt
// Test's QAbstractItemModelTester) while a run goes on: rows come in groups
// while earlier ones finish, the proxy sorts and filters them as they change,
// and the model is reset for another run.
#include "gui/list/FileListModel.h"
#include "gui/list/FileListProxy.h"
#include "support/CrcText.h"
#include "support/TempDir.h"
#include "workflow/FileBatch.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

FileBatch::Algorithms Algorithms() {
    return {&SelectDigest(HashRow::MD, 0), &SelectDigest(HashRow::SHA, 1),
            &SelectDigest(HashRow::CRC, 0)};
}

// What the testers say, gathered from Qt's messages while the test runs.
class TesterFindings {
public:
    TesterFindings() {
        s_findings = &m_findings;
        m_previous = qInstallMessageHandler(&TesterFindings::Take);
    }
    ~TesterFindings() {
        qInstallMessageHandler(m_previous);
        s_findings = nullptr;
    }
    TesterFindings(const TesterFindings&) = delete;
    TesterFindings& operator=(const TesterFindings&) = delete;

    std::string Text() const {
        QMutexLocker lock(&s_mutex);
        return m_findings.join(QLatin1Char('\n')).toStdString();
    }

private:
    static void Take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
            return;
        if (qstrcmp(context.category, "qt.modeltest") != 0)
            return;
        QMutexLocker lock(&s_mutex);
        if (s_findings)
            s_findings->append(text);
    }

    static inline QStringList* s_findings = nullptr;
    static inline QMutex s_mutex;
    QStringList m_findings;
    QtMessageHandler m_previous = nullptr;
};

class FileListModelTest : public ::testing::Test {
protected:
    // A run over `files` files, added in groups while the batch reads them,
    // with what has finished moved in after every group, as the window does.
    void Run(int files, int group) {
        auto batch = std::make_unique<FileBatch>(FileBatch::RowsToCome{}, Algorithms(), [] {});
        batch->Start();
        std::vector<BatchResult> results;
        for (int first = 0; first < files; first += group) {
            std::vector<BatchItem> items;
            for (int i = first; i < std::min(files, first + group); ++i)
                items.push_back(Item(i));
            batch->Add(std::move(items));
            model.AddRows(*batch);
            results = batch->TakeFinished(std::move(results));
            model.Finish(results);
            // The user clicks about meanwhile.
            proxy.sort(first / group % model.columnCount(),
                       first / group % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            proxy.SetProblemsOnly(first / group % 3 == 1);
        }
        batch->EndOfRows();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!batch->Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(batch->Ended());
        results = batch->TakeFinished(std::move(results));
        model.Finish(results);
        int finished = 0;
        for (int row = 0; row < model.rowCount(); ++row)
            finished += model.Finished(row) ? 1 : 0;
        EXPECT_EQ(finished, files);
    }

    // Every third file agrees with what a list expects, every third does not,
    // every seventh is gone.
    BatchItem Item(int i) {
        BatchItem item;
        item.name = "f" + std::to_string(i);
        item.path = i % 7 == 6 ? m_dir.File("gone" + std::to_string(i))
                               : m_dir.Write(item.name, std::string(i % 5, 'x'));
        if (i % 3 != 2) {
            item.expected =
                BatchItem::Expected{{HashRow::CRC, 0},
                                    i % 3 == 0 ? CrcText(std::string(i % 5, 'x')) : "00000001",
                                    {{HashRow::CRC, 0}},
                                    {}};
        }
        return item;
    }

    TesterFindings findings;
    FileListModel model;
    FileListProxy proxy{&model};
    QAbstractItemModelTester modelTester{&model,
                                         QAbstractItemModelTester::FailureReportingMode::Warning};
    QAbstractItemModelTester proxyTester{&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::Warning};

private:
    TempDir m_dir;
};

TEST_F(FileListModelTest, KeepsTheModelRulesWhileARunGoesOnAndAcrossAReset) {
    model.Reset(Algorithms(), false);
    Run(40, 6);
    EXPECT_GT(model.ProblemCount(), 0);
    EXPECT_LT(model.ProblemCount(), 40);
    EXPECT_EQ(findings.Text(), "");

    // Another run: the old rows go, the lower-case setting and colours change.
    model.Reset(Algorithms(), true);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(proxy.rowCount(), 0);
    Run(9, 4);
    model.SetVerdictColours(Qt::darkGreen, Qt::darkRed);
    proxy.SetProblemsOnly(true);
    EXPECT_EQ(proxy.rowCount(), model.ProblemCount());
    EXPECT_EQ(findings.Text(), "");
}

// Every verdict from a signed list carries its signature: a good one keeps
// the match green and is said once in the summary, a bad one is no match at
// all, and any other leaves the match without its green.
TEST_F(FileListModelTest, VerdictsFromSignedListsSayTheSignature) {
    ListSignature good;
    good.listName = "SHA256SUMS";
    good.signatureName = "SHA256SUMS.gpg";
    good.state = SignatureState::Good;
    good.signer.userId = "Debian CD signing key <debian-cd@lists.debian.org>";
    good.signer.signerName = "Debian CD signing key";
    good.signer.fingerprint = "DF9B9C49EAA9298432589D76DA87E80D6294BE9B";
    good.signer.validity = KeyValidity::Unknown;
    ListSignature bad = good;
    bad.state = SignatureState::Bad;
    ListSignature missing = good;
    missing.state = SignatureState::NoPublicKey;
    missing.signer = {};
    missing.signer.keyId = "DA87E80D6294BE9B";
    ListSignature broken = good;
    broken.state = SignatureState::Error;
    broken.error = SignatureError::GpgMissing;
    struct Case {
        const char* name;
        BatchVerdict verdict;
        ListSignature signature;
        QString text;
        bool green;
        QString summary;
    };
    const Case cases[] = {
        {"good", BatchVerdict::Match, good, QStringLiteral("一致"), true,
         QStringLiteral("1 个文件：1 一致；SHA256SUMS 签名有效（Debian CD signing key）")},
        {"bad", BatchVerdict::BadSignature, bad, QStringLiteral("签名无效：清单已被改动"), false,
         QStringLiteral("1 个文件：1 签名无效；SHA256SUMS 签名无效")},
        {"no public key", BatchVerdict::Match, missing,
         QStringLiteral("一致；签名未验证：没有公钥 DA87E80D6294BE9B"), false,
         QStringLiteral("1 个文件：1 一致；SHA256SUMS 签名未验证：没有公钥")},
        {"no gpg", BatchVerdict::Match, broken,
         QStringLiteral("一致；签名未能验证：没有安装 GnuPG（gpg）"), false,
         QStringLiteral("1 个文件：1 一致；SHA256SUMS 签名未能验证")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.Reset(Algorithms(), false);
        FileBatch batch({Item(0)}, Algorithms(), [] {});
        batch.Start();
        while (!batch.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        model.AddRows(batch);
        std::vector<BatchResult> results = batch.TakeFinished();
        ASSERT_EQ(results.size(), 1U);
        results[0].verdict = c.verdict;
        results[0].listName = "SHA256SUMS";
        results[0].signature = c.signature;
        model.Finish(results);
        const QModelIndex verdict = model.index(0, FileListModel::Verdict);
        EXPECT_EQ(model.data(verdict).toString(), c.text);
        EXPECT_EQ(model.data(verdict, Qt::DecorationRole).isValid(),
                  c.verdict != BatchVerdict::Match || c.green);
        EXPECT_EQ(model.IsProblem(0), c.verdict != BatchVerdict::Match);
        EXPECT_EQ(model.Summary(), c.summary);
        const QString tip = model.data(verdict, Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QStringLiteral("签名文件：SHA256SUMS.gpg"))) << tip.toStdString();
        if (c.green) {
            EXPECT_TRUE(tip.contains(QStringLiteral(
                "签名有效：Debian CD signing key <debian-cd@lists.debian.org>（指纹 DF9B 9C49 EAA9 "
                "2984 3258 9D76 DA87 E80D 6294 BE9B）\n该密钥未经你认证")))
                << tip.toStdString();
        }
    }
}

// A file's own signature is said in its row after what the lists said: a
// good one keeps the match green (and vouches alone for a file no list
// names), a bad one is a problem whatever the list said, any other leaves no
// green; the summary counts them.
TEST_F(FileListModelTest, AFilesOwnSignatureIsSaidInItsRow) {
    ListSignature good;
    good.listName = "a.iso";
    good.signatureName = "a.iso.sig";
    good.overFile = true;
    good.state = SignatureState::Good;
    good.signer.userId = "alice Signer <alice@example.org>";
    ListSignature bad = good;
    bad.state = SignatureState::Bad;
    ListSignature missing = good;
    missing.state = SignatureState::NoPublicKey;
    missing.signer = {};
    missing.signer.keyId = "DA87E80D6294BE9B";
    const QString valid = QStringLiteral("签名有效：alice Signer <alice@example.org>");
    struct Case {
        const char* name;
        BatchVerdict verdict;
        ListSignature own;
        QString text;
        bool marked, green;
        QString summary;
    };
    const Case cases[] = {
        {"good, listed", BatchVerdict::Match, good, QStringLiteral("一致；") + valid, true, true,
         QStringLiteral("1 个文件：1 一致，1 个文件签名有效")},
        {"good, alone", BatchVerdict::None, good, valid, true, true,
         QStringLiteral("1 个文件：1 个文件签名有效")},
        {"bad", BatchVerdict::BadSignature, bad, QStringLiteral("签名无效：文件已被改动"), true,
         false, QStringLiteral("1 个文件：1 签名无效")},
        {"no public key", BatchVerdict::Match, missing,
         QStringLiteral("一致；签名未验证：没有公钥 DA87E80D6294BE9B"), false, false,
         QStringLiteral("1 个文件：1 一致，1 个文件签名未能验证")},
        {"mismatch", BatchVerdict::Mismatch, good, QStringLiteral("不一致；") + valid, true, false,
         QStringLiteral("1 个文件：1 不一致，1 个文件签名有效")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.Reset(Algorithms(), false);
        FileBatch batch({Item(0)}, Algorithms(), [] {});
        batch.Start();
        while (!batch.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        model.AddRows(batch);
        std::vector<BatchResult> results = batch.TakeFinished();
        ASSERT_EQ(results.size(), 1U);
        results[0].verdict = c.verdict;
        results[0].fileSignature = c.own;
        model.Finish(results);
        const QModelIndex verdict = model.index(0, FileListModel::Verdict);
        EXPECT_EQ(model.data(verdict).toString(), c.text);
        EXPECT_EQ(model.data(verdict, Qt::DecorationRole).isValid(), c.marked);
        EXPECT_EQ(model.IsProblem(0), !c.green && c.marked);
        EXPECT_EQ(model.Summary(), c.summary);
        const QString tip = model.data(verdict, Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QStringLiteral("签名文件：a.iso.sig"))) << tip.toStdString();

        // Read again (an audit's revision): counted once, under what it is now.
        std::vector<BatchResult> again(1);
        again[0].row = 0;
        again[0].verdict = BatchVerdict::Match;
        model.Revise(again);
        EXPECT_EQ(model.Summary(), QStringLiteral("1 个文件：1 一致"));
    }
}

} // namespace
