#include "support/LeakSearch.h"

#include "MacKit/Safari/PasswordForms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace tandrel;
using namespace tandrel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(LeakSearchTest, FindsThePasswordInEachPlaceATestCanLeaveIt)
{
    const PasswordMatcher matcher("S3cr\xc3\xa9t!x");
    const auto holds = [&](const QString& text) { return matcher.foundIn(text); };
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(home.path()).mkpath(u".config/deep"_s));
    write(elsewhere.filePath(u"ledger.sqlite"_s), QByteArray("SQLite format 3\0\0", 17));

    {
        LeakSearch search(holds, home.path());
        search.answer(u"{\"body\":\"[password]\"}"_s);
        search.file(elsewhere.filePath(u"ledger.sqlite"_s));
        search.file(elsewhere.filePath(u"activity.log"_s));
        EXPECT_TRUE(search.places().isEmpty()) << search.places().join(u", "_s).toStdString();
    }
    {
        LeakSearch search(holds, home.path());
        search.answer(u"nothing"_s);
        search.answer(JSONValue::object({ { u"body"_s, u"s3cr\\u00c9t%21X"_s } }));
        search.file(elsewhere.filePath(u"ledger.sqlite"_s));
        write(elsewhere.filePath(u"ledger.sqlite-wal"_s), QByteArray("\x00\x01S3CR\xc3\xa9T!X\xff", 12));
        write(home.filePath(u".config/deep/state"_s), "pw=s3cr%C3%A9t%21x");
        std::fputs("warning: s3cr&eacute;t!x\n", stderr);
        EXPECT_EQ(search.places(), (QStringList { u"answer 4"_s, elsewhere.filePath(u"ledger.sqlite-wal"_s),
                                       home.filePath(u".config/deep/state"_s), u"standard error"_s }));
    }
}

} // namespace
