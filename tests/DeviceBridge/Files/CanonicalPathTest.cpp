/*
 * Checks canonicalPath against real folders and links in a temporary folder, where ".." must climb
 * from the place a link leads to.
 */
#include "DeviceBridge/Files/CanonicalPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(CanonicalPathTest, FollowsEachLinkBeforeClimbing)
{
    QTemporaryDir temporary;
    // The temporary folder may itself lie behind a link, which would change the start of each
    // result.
    const QString top = QDir(temporary.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/a/b")));
    ASSERT_TRUE(QFile::link(top + QStringLiteral("/a/b"), top + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("a/b/../b"), top + QStringLiteral("/relative")));
    // For "/link/../new.txt" the link leads to /a/b and the climb ends in /a; cleaning the text
    // alone would give /new.txt.
    const struct {
        const char* path;
        const char* canonical;
    } cases[] = {
        { "/link/..", "/a" },
        { "/link/../new.txt", "/a/new.txt" },
        { "/link/../../new.txt", "/new.txt" },
        { "/link/./c/../d", "/a/b/d" },
        { "/relative/new.txt", "/a/b/new.txt" },
        { "/missing/../x", "/x" },
        { "//a//b/", "/a/b" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(canonicalPath(top + QString::fromUtf8(row.path)), top + QString::fromUtf8(row.canonical)) << row.path;
}

} // namespace
} // namespace tandrel
