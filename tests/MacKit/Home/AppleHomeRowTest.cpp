#include "MacKit/Home/AppleHomeRow.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::AppleHomeRow;

namespace {

TEST(AppleHomeRow, EachStateHasItsWordsAndPosition)
{
    struct Case {
        State state;
        const char* label;
        QString detail;
        bool switchOn;
    };
    const Case cases[] = {
        { State::off(), "Off", "Your AI agent controls your Apple Home through this Mac. Leave this Mac on and plugged in.", false },
        { State::settingUp(), "Setting up", "Getting Apple Home ready on this Mac. This takes a moment.", true },
        { State::on(), "On", "Your AI agent can control your Apple Home through this Mac.", true },
        { State::needsAttention("Apple Home didn't start."), "Needs attention", "Apple Home didn't start.", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.state), c.label);
        EXPECT_EQ(detail(c.state), c.detail) << c.label;
        EXPECT_EQ(switchOn(c.state), c.switchOn) << c.label;
    }
}

TEST(AppleHomeRow, WorkingWinsThenAProblemThenOn)
{
    EXPECT_EQ(state(true, true, QStringLiteral("Broken.")), State::settingUp());
    EXPECT_EQ(state(true, false, QStringLiteral("Broken.")), State::needsAttention("Broken."));
    EXPECT_EQ(state(true, false, QString()), State::on());
    EXPECT_EQ(state(false, false, std::nullopt), State::off());
    EXPECT_FALSE(isShown(false, false, false));
    EXPECT_TRUE(isShown(true, false, false));
    EXPECT_TRUE(isShown(false, true, false));
    EXPECT_TRUE(isShown(false, false, true));
}

TEST(AppleHomeRow, AProblemIsTrimmedAndNeverNamesTheHelper)
{
    struct Case {
        const char* name;
        std::optional<QString> text;
        QString shown;
    };
    const Case cases[] = {
        { "absent", std::nullopt, setupFallback },
        { "white space only", " \n\t ", setupFallback },
        { "HELPER", "The HELPER crashed.", setupFallback },
        { "Helper", "Helper not found", setupFallback },
        { "the helper app's name", "tandrel home is busy", setupFallback },
        { "TestFlight", "Install it from testflight first.", setupFallback },
        { "the connect sentence", "  Connect this Mac first, then turn this on.\n ", "Connect this Mac first, then turn this on." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(problem(c.text), c.shown) << c.name;
    // Compared in the person's locale: in Turkish the capital I folds to a dotless ı.
    EXPECT_EQ(problem(QStringLiteral("TESTFLIGHT"), QLocale(QLocale::Turkish)), "TESTFLIGHT");
    EXPECT_EQ(problem(QStringLiteral("TESTFLİGHT"), QLocale(QLocale::Turkish)), setupFallback);
}

} // namespace
