#include "DeviceBridge/Model/SHA256Hex.h"

#include <QByteArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tandrel;

TEST(SHA256Hex, GivesTheStandardDigestsAsLowerCaseHex)
{
    const QString empty = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(SHA256Hex::hash(QString()), empty);
    EXPECT_EQ(SHA256Hex::hash(QByteArrayView()), empty);
    EXPECT_EQ(SHA256Hex::portable(QByteArrayView()), empty);
    EXPECT_EQ(SHA256Hex::hash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Text is hashed as its UTF-8 bytes.
    EXPECT_EQ(SHA256Hex::hash(QString(QChar(0xE9))), SHA256Hex::hash(QByteArrayView("\xC3\xA9")));
}

TEST(SHA256Hex, PortableMatchesTheLibraryAcrossPaddingBoundaries)
{
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    for (const int length : { 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000 }) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * 131 + 7) & 0xFF);
        SCOPED_TRACE(length);
        const auto digest = SHA256Hex::hash(QByteArrayView(bytes));
        EXPECT_EQ(SHA256Hex::portable(QByteArrayView(bytes)), digest);
        EXPECT_TRUE(form.match(digest).hasMatch());
    }
}
