/*
 * Runs ScriptLibrary against real files in a temporary folder and against a clock that stands
 * still. Scripts go in through save, which also renames, and out through remove. The checks
 * compare what all() returns, in places from a second library opened on the same folder, so that
 * what reached the disk is what counts. Refused or failed calls are expected to throw and to leave
 * the list as it was. The last test plants a bad file first and follows where its bytes go.
 */
#include "MacKit/Scripts/ScriptLibrary.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "MacKit/Actions/ActionError.h"
#include "support/UnopenableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's folder. The members
// depend on their order: folder is derived from temporary, which must therefore be declared first.
struct ScriptLibraryTest : ::testing::Test {
    QTemporaryDir temporary;
    // Nothing in the fixture creates this subfolder, so the first save has to.
    QString folder = temporary.filePath(QStringLiteral("support"));
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    // The lambda reads now when it is called, not when it is made, so a test that changed now
    // would move the library's time too.
    ScriptLibrary::Clock clock = [this] { return now; };

    // Both dates are 1 January 2025, two months before the fixture's now, so an updatedAt equal to
    // now can only have been set by the library.
    static SavedScript script(const QString& name, const QString& source = QStringLiteral("return 1"))
    {
        const QDateTime created(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        return { name, QStringLiteral("Does a thing"), ScriptGuard::Language::javascript, source,
            { QStringLiteral("first"), QStringLiteral("second") }, std::nullopt, created, created };
    }
    // Keeps the library's own order, so comparing the result checks sorting as well as content.
    static QStringList names(const ScriptLibrary& library)
    {
        QStringList result;
        for (const auto& saved : library.all())
            result << saved.name;
        return result;
    }
};

} // namespace

// Saved as beta, Alpha, gamma, with gamma then replaced by Delta and beta removed, the file must
// hold Alpha and Delta. The inner block ends the first library before the second one reads the
// folder.
TEST_F(ScriptLibraryTest, savesRenamesAndRemovesDurably)
{
    {
        ScriptLibrary library(folder, clock);
        library.save(script(QStringLiteral("beta")));
        library.save(script(QStringLiteral("Alpha")));
        library.save(script(QStringLiteral("gamma")));
        // The second argument names the script being replaced: gamma disappears and Delta takes
        // its place, so four saves leave three scripts.
        library.save(script(QStringLiteral("Delta"), QStringLiteral("return 2")), QStringLiteral("gamma"));
        library.remove(QStringLiteral("beta"));
        // Removing an unknown name has to pass quietly, since an exception here would fail the
        // test.
        library.remove(QStringLiteral("not there"));
    }
    const ScriptLibrary reopened(folder, clock);
    EXPECT_EQ(names(reopened), (QStringList { QStringLiteral("Alpha"), QStringLiteral("Delta") }));
    const SavedScript delta = reopened.all().at(1);
    EXPECT_EQ(delta.source, QStringLiteral("return 2"));
    EXPECT_EQ(delta.updatedAt, now);
    EXPECT_EQ(delta.inputs, (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
    // Qt reports the current user's rights beside the owner's, so the user bits are masked out
    // first. What remains must be exactly owner read and write; a group, other or execute bit
    // fails the comparison.
    EXPECT_EQ(QFile(reopened.path()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ScriptLibraryTest, refusesADuplicateNameIgnoringLetterCase)
{
    ScriptLibrary library(folder, clock);
    library.save(script(QStringLiteral("Foo")));
    library.save(script(QStringLiteral("Bar")));
    const struct {
        const char* name;
        QString newName;
        // Empty for a new script, otherwise the saved name that the script is meant to replace.
        std::optional<QString> previousName;
    } refused[] = {
        { "new script", QStringLiteral("foo"), std::nullopt },
        { "previous name not saved", QStringLiteral("FOO"), QStringLiteral("Gone") },
        // Renaming onto another script left two of that name, and removing one then removed both.
        { "renamed onto another script", QStringLiteral("bar"), QStringLiteral("Foo") },
    };
    // The rows share one library, so a refused save that changed the list would also spoil the
    // rows after it.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            library.save(script(c.newName), c.previousName);
            // Without this line a save that did not throw would skip the catch block and go
            // unnoticed.
            ADD_FAILURE() << "saved";
        } catch (const ScriptLibrary::LibraryError& error) {
            EXPECT_EQ(error.which(), ScriptLibrary::LibraryError::Case::duplicate);
            // The message quotes the name that was asked for, such as foo, and not the stored Foo
            // it collides with.
            EXPECT_EQ(error.message(), QStringLiteral("A script named “%1” already exists.").arg(c.newName));
        }
        EXPECT_EQ(names(library), (QStringList { QStringLiteral("Bar"), QStringLiteral("Foo") }));
    }
    // A script may change the letter case of its own name: the one match for foo is Foo, the very
    // script being replaced.
    library.save(script(QStringLiteral("foo")), QStringLiteral("Foo"));
    EXPECT_EQ(names(library), (QStringList { QStringLiteral("Bar"), QStringLiteral("foo") }));
}

TEST_F(ScriptLibraryTest, alwaysAllowLapsesWhenTheSourceChanges)
{
    ScriptLibrary library(folder, clock);
    SavedScript forged = script(QStringLiteral("Foo"));
    // The hash matches the source before the first save, so isAlwaysAllowed() would be true if
    // save took the caller's value over.
    forged.alwaysAllowedHash = forged.hash();
    library.save(forged);
    EXPECT_FALSE(library.all().at(0).isAlwaysAllowed()) << "a new script starts without the decision";

    library.setAlwaysAllow(true, QStringLiteral("Foo"));
    SavedScript saved = library.all().at(0);
    EXPECT_TRUE(saved.isAlwaysAllowed());
    EXPECT_EQ(saved.alwaysAllowedHash, saved.hash());

    saved.summary = QStringLiteral("Renamed and described anew");
    saved.name = QStringLiteral("Foo 2");
    library.save(saved, QStringLiteral("Foo"));
    EXPECT_TRUE(library.all().at(0).isAlwaysAllowed()) << "only the source counts";

    saved = library.all().at(0);
    saved.source = QStringLiteral("return 3");
    library.save(saved, QStringLiteral("Foo 2"));
    EXPECT_FALSE(library.all().at(0).isAlwaysAllowed());
    // The stored hash must be gone, not merely different, or putting the old source back would
    // revive the decision.
    EXPECT_EQ(library.all().at(0).alwaysAllowedHash, std::nullopt);

    library.setAlwaysAllow(true, QStringLiteral("Foo 2"));
    saved = library.all().at(0);
    // The text stays "return 3" and the language alone changes, so the decision depends on both.
    saved.language = ScriptGuard::Language::applescript;
    library.save(saved, QStringLiteral("Foo 2"));
    EXPECT_FALSE(library.all().at(0).isAlwaysAllowed()) << "the same text in another language";

    library.setAlwaysAllow(true, QStringLiteral("Foo 2"));
    library.setAlwaysAllow(false, QStringLiteral("Foo 2"));
    // A new library reads the file here, which shows that the withdrawal was written and not just
    // held in memory.
    EXPECT_EQ(ScriptLibrary(folder, clock).all().at(0).alwaysAllowedHash, std::nullopt);
    // This lookup is exact about letter case, unlike the duplicate check: the saved script is "Foo
    // 2", so "foo 2" is not found and the call throws.
    EXPECT_THROW(library.setAlwaysAllow(true, QStringLiteral("foo 2")), ScriptLibrary::LibraryError);
}

TEST_F(ScriptLibraryTest, failedWriteChangesNothing)
{
    QFile blocker(temporary.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where a parent folder is needed, so the path cannot be created
    // whatever rights the test runs with.
    ScriptLibrary library(blocker.fileName() + QStringLiteral("/support"), clock);
    EXPECT_THROW(library.save(script(QStringLiteral("Foo"))), ActionError);
    // The script must not stay in memory after its write failed, or the list would show something
    // a restart loses.
    EXPECT_TRUE(library.all().isEmpty());
}

// An undecodable file and one that cannot be opened (which the next save used to overwrite) are both
// set aside rather than lost.
TEST_F(ScriptLibraryTest, unreadableFileIsKeptAside)
{
    for (const bool opens : { true, false }) {
        SCOPED_TRACE(opens ? "undecodable" : "cannot be opened");
        // The library has not run yet in the first round, so the folder must be made here; in the
        // second it already exists and mkpath does nothing.
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(ScriptLibrary::fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This is valid JSON, but the name is a number where a script needs text, so decoding
        // fails on the content and not on the syntax.
        file.write("[{\"name\": 1}]");
        file.close();
        {
            // Filled in the second round only. It is destroyed at the end of this block, after the
            // library, and so before the checks below open any file.
            std::optional<test::UnopenableFile> locked;
            if (!opens)
                locked.emplace(file.fileName());
            ScriptLibrary library(folder, clock);
            EXPECT_TRUE(library.all().isEmpty());
            // The save must produce a new file holding just Foo, while the earlier bytes wait
            // unchanged at setAsidePath.
            library.save(script(QStringLiteral("Foo")));
        }
        QFile kept(PrivateFile::setAsidePath(file.fileName()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("[{\"name\": 1}]"));
        EXPECT_EQ(names(ScriptLibrary(folder, clock)), QStringList { QStringLiteral("Foo") });
        QFile::remove(file.fileName());
    }
}
