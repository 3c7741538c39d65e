/*
 * Checks that PasswordGenerator takes characters only from its alphabet and drops the random bytes
 * that would favour some of them.
 */
#include "MacBridge/Keychain/PasswordGenerator.h"

#include <QList>

#include <gtest/gtest.h>

#include <set>

using namespace tandrel;

namespace {

TEST(PasswordGeneratorTest, GivesTheLengthFromTheAlphabetOnly)
{
    const QString alphabet = QString::fromUtf16(PasswordGenerator::passwordAlphabet);
    // The byte limit in the next test follows from this size: 3 * 66 = 198, so bytes from 198 on
    // are dropped.
    ASSERT_EQ(alphabet.size(), 66);
    std::set<QString> seen;
    for (const int length : { 12, 64, 128 }) {
        const QString password = PasswordGenerator::randomPassword(length, PasswordGenerator::systemRandom());
        EXPECT_EQ(password.size(), length);
        for (const QChar c : password)
            EXPECT_TRUE(alphabet.contains(c)) << password.toStdString();
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 3u);
    for (const char* lookAlike : { "I", "O", "l", "0", "1" })
        EXPECT_FALSE(alphabet.contains(QLatin1String(lookAlike)));
}

TEST(PasswordGeneratorTest, SkipsTheBytesThatWouldBiasTheChoice)
{
    // 197 is the last byte used (197 % 66 = 65, the last character); 198 and 255 are skipped.
    QList<QByteArray> batches { QByteArray("\xC5\xC6\xFF\x00", 4), QByteArray("\x42", 1) };
    // Ignores the size asked for. The first batch yields only = and A, so the generator has to ask
    // again; 0x42 is 66, and 66 % 66 = 0 gives the second A.
    const auto source = [&batches](qsizetype) { return batches.takeFirst(); };
    EXPECT_EQ(PasswordGenerator::randomPassword(3, source), QStringLiteral("=AA"));
}

} // namespace
