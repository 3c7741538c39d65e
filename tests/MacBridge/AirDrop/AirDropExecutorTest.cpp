/*
 * Runs AirDropExecutor over a temporary shared folder, with FakeAirDrop in place of the system's
 * sharing service. A job goes through precheck(), which looks at its arguments, and then run(),
 * which finds or exports the file and hands it to the share function. The fake records the files
 * it was asked about and those it was given, so a test can tell how far a job got. The wording
 * test calls the methods that describe a job to the person.
 */
#include "MacBridge/AirDrop/AirDropExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "support/Await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

Job airdropJob(JSONObject args)
{
    Job made;
    made.id = u"drop-1"_s;
    made.kind = JobKind::airdropSend;
    made.args = std::move(args);
    return made;
}

// canPerform() notes the file before it gives its answer, so asked also holds files that were then
// refused, while performed holds those that were really passed on.
class FakeAirDrop : public SharingService {
public:
    bool canPerform(const QString& file) const override
    {
        asked << file;
        return able;
    }
    void perform(const QString& file) override { performed << file; }

    bool able = true;
    // Mutable because canPerform() is const and still has to record the question.
    mutable QStringList asked;
    QStringList performed;
};

// AirDrop over a shared folder, with the photo export of the test's own.
struct AirDropExecutorTest : ::testing::Test {
    QTemporaryDir home;
    // Canonical because the tests compare whole paths as text: a temporary folder reached through
    // a symbolic link would otherwise have a second spelling.
    QString shared = QDir(home.path()).canonicalPath() + u"/Shared"_s;
    std::shared_ptr<FakeAirDrop> airdrop = std::make_shared<FakeAirDrop>();
    QStringList exported;

    AttachmentSources sources()
    {
        // Only the shared folder is open to the job, with the temporary folder as home. The
        // exporter notes the photo's id and returns the same file for any id. A coroutine lambda's
        // captures live in the lambda itself, so whoever holds it must keep it until the task
        // ends.
        return { {}, FileAccess([folder = shared] { return QStringList { folder }; }, home.path()),
            [this](QString id) -> QCoro::Task<QString> {
                exported << id;
                co_return shared + u"/exported.jpg"_s;
            } };
    }
    // Declared after home, shared and airdrop because members are initialised in order and
    // sources() reads the first two at once. The share lambda reads airdrop later, when a job
    // runs.
    AirDropExecutor executor { sources(), [this](QString file) { return AirDropExecutor::shareViaAirDrop(file, airdrop); } };

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(shared));
        // Both files stay empty: the tests need them to exist as plain files and never look at
        // their content.
        for (const QString& name : { u"plan.pdf"_s, u"exported.jpg"_s }) {
            QFile file(shared + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    std::optional<ExecutorError> precheckRefusal(JSONObject args) { return executorErrorOf(executor.precheck(airdropJob(std::move(args)))); }
};

} // namespace

TEST_F(AirDropExecutorTest, opensTheWindowForTheResolvedFile)
{
    const JSONValue answer = awaitTask(executor.run(airdropJob({ { "path", shared + u"/plan.pdf"_s } })));
    // Compared as text, so the order of the keys counts too. The answer gives the file's name
    // without its folder.
    EXPECT_EQ(JSCompatibleJSON::utf8(answer), u"{\"airdrop_window_opened\":true,\"file\":\"plan.pdf\",\"note\":\""_s + AirDropExecutor::note + u"\"}"_s);
    EXPECT_EQ(airdrop->performed, QStringList { shared + u"/plan.pdf"_s });

    // A photo is exported first, and the path that the exporter returns is what goes to the
    // window.
    awaitTask(executor.run(airdropJob({ { "photo", "p1" } })));
    EXPECT_EQ(exported, QStringList { u"p1"_s });
    EXPECT_EQ(airdrop->performed.last(), shared + u"/exported.jpg"_s);
}

TEST_F(AirDropExecutorTest, theSharingServiceDecidesWhetherItCanSend)
{
    airdrop->able = false;
    EXPECT_EQ(executorErrorOf(executor.run(airdropJob({ { "path", shared + u"/plan.pdf"_s } }))),
        ExecutorError(AirDropExecutor::cannotSendNowText, ErrorCode::failed));
    // The service was asked about the resolved path and said no, so perform() must not follow.
    EXPECT_EQ(airdrop->asked, QStringList { shared + u"/plan.pdf"_s });
    EXPECT_TRUE(airdrop->performed.isEmpty());

    // This machine has no AirDrop: the default share says so once the file is found.
    AirDropExecutor onThisMachine(sources());
    EXPECT_EQ(executorErrorOf(onThisMachine.run(airdropJob({ { "path", shared + u"/plan.pdf"_s } }))),
        ExecutorError(u"AirDrop isn't available on this Mac."_s, ErrorCode::failed));
    // The missing file gets its own words even where AirDrop isn't available, so the file is
    // looked up before the sharing service is tried.
    EXPECT_EQ(executorErrorOf(onThisMachine.run(airdropJob({ { "path", shared + u"/missing.pdf"_s } }))),
        ExecutorError(u"That file doesn't exist."_s, ErrorCode::failed));
}

TEST_F(AirDropExecutorTest, onlyAPlainFileGoesToTheWindow)
{
    // Opening a pipe to read waits until something writes to it. Nothing does here, so a run that
    // opened the file before checking its type would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(shared + u"/pipe"_s).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        QString refusal;
    } cases[] = {
        { "a pipe", shared + u"/pipe"_s, u"That file is a pipe, socket or device, not a file, so Tandrel doesn't read it."_s },
        { "a folder", shared, u"That file is a folder. Send one file."_s },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(executorErrorOf(executor.run(airdropJob({ { "path", c.path } }))), ExecutorError(c.refusal, ErrorCode::failed))
            << c.name;
    }
    // The type of the file is settled before the sharing service hears of it.
    EXPECT_TRUE(airdrop->asked.isEmpty());
}

TEST_F(AirDropExecutorTest, refusesBeforeApprovalUnlessTheJobNamesExactlyOneFile)
{
    const ExecutorError giveOne(u"Give one “file”, “photo” or “path” to AirDrop."_s, ErrorCode::failed);
    const ExecutorError onlyOne(u"Give only one of “file”, “photo” or “path”."_s, ErrorCode::failed);
    // precheck() counts the names that hold text. A number counts as absent, so {file: 5} gives
    // none, while {path: "/x", file: 5} gives one and passes. It doesn't look the file up, which
    // is left to run().
    const struct {
        const char* name;
        JSONObject args;
        std::optional<ExecutorError> refusal;
    } cases[] = {
        { "nothing", {}, giveOne },
        { "a file that is a number", { { "file", 5 } }, giveOne },
        { "a file and a path", { { "file", "a.txt" }, { "path", "/x" } }, onlyOne },
        { "a photo and a path", { { "photo", "p" }, { "path", "/x" } }, onlyOne },
        { "a file alone, unchecked before approval", { { "file", "../../etc/passwd" } }, std::nullopt },
        { "a path beside a file that is a number", { { "path", "/x" }, { "file", 5 } }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(precheckRefusal(c.args), c.refusal) << c.name;
    // Counting the names must not export a photo, as the person hasn't approved anything yet.
    EXPECT_TRUE(exported.isEmpty());
}

TEST_F(AirDropExecutorTest, wordsTheJobByItsFile)
{
    // The words are made from the arguments as they stand, without looking for the file, so even a
    // job that names none gets a sentence and a detail with an empty place.
    const struct {
        const char* name;
        JSONObject args;
        QString line;
        QString detail;
    } cases[] = {
        { "a photo", { { "photo", "p1" } }, u"AirDrop the photo p1. You pick the nearby device in the AirDrop window."_s,
            u"File: the photo p1\n\nAfter you approve, AirDrop opens on this Mac and you pick the nearby device."_s },
        { "a shared file", { { "path", "/Shared/plan.pdf" } },
            u"AirDrop the file “/Shared/plan.pdf” on this Mac. You pick the nearby device in the AirDrop window."_s,
            u"File: the file “/Shared/plan.pdf” on this Mac\n\nAfter you approve, AirDrop opens on this Mac and you pick the nearby device."_s },
        { "an iCloud Drive file", { { "file", "Notes/a.txt" } },
            u"AirDrop the iCloud Drive file “Notes/a.txt”. You pick the nearby device in the AirDrop window."_s,
            u"File: the iCloud Drive file “Notes/a.txt”\n\nAfter you approve, AirDrop opens on this Mac and you pick the nearby device."_s },
        { "no file", {}, u"AirDrop a file. You pick the nearby device in the AirDrop window."_s,
            u"File: \n\nAfter you approve, AirDrop opens on this Mac and you pick the nearby device."_s },
    };
    for (const auto& c : cases) {
        const Job job = airdropJob(c.args);
        EXPECT_EQ(awaitTask(executor.describe(job)), c.line) << c.name;
        EXPECT_EQ(awaitTask(executor.approvalDetail(job)), (ApprovalDetail { c.detail, std::nullopt, {} })) << c.name;
        // Without a key there is nothing for an always-allow entry to match.
        EXPECT_EQ(awaitTask(executor.alwaysAllowKey(job)), std::nullopt) << c.name;
        EXPECT_FALSE(awaitTask(executor.mustConfirm(job))) << c.name;
    }
    EXPECT_EQ(executor.kinds(), std::vector { JobKind::airdropSend });
    EXPECT_EQ(executor.capabilities(), QStringList { u"airdrop"_s });
}
