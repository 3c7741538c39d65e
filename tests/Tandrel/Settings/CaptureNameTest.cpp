#include "Tandrel/Settings/CaptureName.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(CaptureNameTest, PicksTheFirstNameThatIsNotBlank)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString longName = QString(39, QLatin1Char('a')) + family + QStringLiteral("tail");
    const struct {
        const char* name;
        std::optional<QString> chosen;
        std::optional<QString> system;
        QString expected;
    } cases[] = {
        { "chosen name trimmed", QStringLiteral("  Studio\n"), QStringLiteral("host"), QStringLiteral("Studio") },
        { "blank chosen name falls back", QStringLiteral(" \t\n"), QStringLiteral(" host.local "), QStringLiteral("host.local") },
        { "no chosen name", std::nullopt, QStringLiteral("host"), QStringLiteral("host") },
        { "nothing usable", QString(), QStringLiteral("\n"), QStringLiteral("This Mac") },
        { "nothing at all", std::nullopt, std::nullopt, QStringLiteral("This Mac") },
        { "chosen name cut by clusters", longName, std::nullopt, QString(39, QLatin1Char('a')) + family },
        { "system name is not cut", std::nullopt, QString(60, QLatin1Char('h')), QString(60, QLatin1Char('h')) },
    };
    for (const auto& row : cases)
        EXPECT_EQ(CaptureName::resolve(row.chosen, row.system), row.expected) << row.name;
}
