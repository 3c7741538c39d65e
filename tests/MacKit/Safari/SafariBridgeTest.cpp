// The bridge program through the real runner and the osascript stand-in, whose Safari is Chromium.
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Safari/OsascriptSafari.h"
#include "MacKit/Safari/SafariControl.h"
#include "support/Await.h"
#include "support/SafariStandin.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 front = 4021;
constexpr qint64 back = 5377;

class SafariBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        standin = new test::SafariStandin;
        standin->page("/", "<!doctype html><title>Shop</title><p>Welcome</p>");
        standin->page("/big", "<!doctype html><title>Big</title><script>window.big = 'x'.repeat(600000);</script>");
    }
    static void TearDownTestSuite()
    {
        delete standin;
        standin = nullptr;
    }
    void SetUp() override
    {
        standin->setOption(u"not-running"_s, std::nullopt);
        standin->setOption(u"fail-javascript"_s, std::nullopt);
        standin->setOption(u"fail-events"_s, std::nullopt);
        standin->setWindows({ { front, { u"https://shop.example/"_s, u"https://news.example/"_s }, 2 },
            { back, { u"https://vault.bitwarden.com/"_s } } });
        standin->clearLog();
    }
    JSONObject op(QStringList args) { return awaitTask(control.runOp(std::move(args))); }
    QString failure(QStringList args)
    {
        try {
            awaitTask(control.runOp(std::move(args)));
        } catch (const ActionError& error) {
            return error.message();
        }
        return u"(no failure)"_s;
    }

    static test::SafariStandin* standin;
    SafariControl control { std::make_shared<OsascriptSafari>(std::make_shared<MacActions>(Programs(standin->programs()))), {} };
};

test::SafariStandin* SafariBridgeTest::standin = nullptr;

TEST_F(SafariBridgeTest, ListsTabsInWindowOrderAndReadsOne)
{
    const JSONValue tabs = op({ u"tabs"_s })[u"tabs"_s];
    const auto tab = [](qint64 window, int position, bool current, const char* url, const char* title) {
        return JSONValue::object({ { u"window"_s, window }, { u"tab"_s, position }, { u"current"_s, current },
            { u"url"_s, url }, { u"title"_s, title } });
    };
    EXPECT_EQ(JSCompatibleJSON::stringify(tabs).toStdString(), JSCompatibleJSON::stringify(JSONValue::array({ tab(front, 1, false, "https://shop.example/", "Shop"),
        tab(front, 2, true, "https://news.example/", "Shop"), tab(back, 1, true, "https://vault.bitwarden.com/", "Shop") })).toStdString());
    EXPECT_EQ(JSONValue(op({ u"url"_s, QString::number(back), u"1"_s })), JSONValue::object({ { u"url"_s, u"https://vault.bitwarden.com/"_s } }));
    EXPECT_EQ(failure({ u"url"_s, u"99"_s, u"1"_s }), u"That Safari window is no longer open. List the tabs again."_s);
    EXPECT_EQ(failure({ u"url"_s, QString::number(front), u"3"_s }), u"That tab is no longer open. List the tabs again."_s);
}

TEST_F(SafariBridgeTest, OpensInATabOrInANewTabAtTheEnd)
{
    EXPECT_EQ(JSONValue(op({ u"open"_s, u"https://news.example/a"_s, QString::number(front), u"1"_s })),
        JSONValue::object({ { u"window"_s, front }, { u"tab"_s, 1 }, { u"url"_s, u"https://news.example/a"_s } }));
    EXPECT_EQ(standin->devTools().page(standin->target(front, 1))->url, u"https://news.example/a"_s);

    EXPECT_EQ(failure({ u"open"_s, u"https://news.example/b"_s, QString::number(front), u""_s }),
        u"That tab is no longer open. List the tabs again."_s);

    EXPECT_EQ(JSONValue(op({ u"open"_s, u"https://news.example/c"_s, u""_s, u""_s })),
        JSONValue::object({ { u"window"_s, front }, { u"tab"_s, 3 }, { u"url"_s, u"https://news.example/c"_s } }));
    EXPECT_EQ(standin->devTools().page(standin->target(front, 3))->url, u"https://news.example/c"_s);
    const JSONValue tabs = op({ u"tabs"_s })[u"tabs"_s];
    EXPECT_EQ((*tabs.array())[1][u"current"_s], JSONValue(true)) << "the tab the person looks at stays in front";

    standin->setWindows({});
    EXPECT_EQ(failure({ u"open"_s, u"https://news.example/"_s, u""_s, u""_s }), u"Safari has no open window. Ask the user to open one."_s);
}

TEST_F(SafariBridgeTest, RunsJavaScriptOnlyOnTheExpectedSite)
{
    EXPECT_EQ(JSONValue(op({ u"js"_s, QString::number(front), u"1"_s, u"https://shop.example"_s, u"document.title + 1"_s })),
        JSONValue::object({ { u"url"_s, u"https://shop.example/"_s }, { u"result"_s, u"Shop1"_s } }));
    EXPECT_EQ(op({ u"js"_s, QString::number(front), u"1"_s, u""_s, u"undefined"_s })[u"result"_s], JSONValue(u"null"_s));

    standin->clearLog();
    EXPECT_EQ(failure({ u"js"_s, QString::number(front), u"2"_s, u"https://shop.example"_s, u"document.title"_s }),
        u"That tab now shows a different site than the one approved, so nothing was done. Read it again."_s);
    EXPECT_FALSE(standin->log().contains(u"doJavaScript"_s)) << standin->log().join(u'\n').toStdString();
}

TEST_F(SafariBridgeTest, AnAnswerOverTheRunnersDefaultCapArrivesWhole)
{
    op({ u"open"_s, u"https://shop.example/big"_s, QString::number(front), u"1"_s });
    EXPECT_EQ(op({ u"js"_s, QString::number(front), u"1"_s, u""_s, u"window.big"_s })[u"result"_s].string()->size(), 600000);
}

TEST_F(SafariBridgeTest, ArgumentsLongerThanACommandLineHoldsArriveWhole)
{
    // One command-line argument holds at most 128 KiB; these travel inside the program instead.
    const QString padding(200000, u'x');
    const QString script = u"'"_s + padding + u"\u2028\"\\\\'.length"_s;
    EXPECT_EQ(op({ u"js"_s, QString::number(front), u"1"_s, u"https://shop.example"_s, script })[u"result"_s], JSONValue(u"200003"_s));
    const QString address = u"https://shop.example/#"_s + padding;
    EXPECT_EQ(op({ u"open"_s, address, QString::number(front), u"2"_s })[u"url"_s], JSONValue(address));
    EXPECT_EQ(standin->devTools().page(standin->target(front, 2))->url, address);
}

TEST_F(SafariBridgeTest, BringsATabToTheFront)
{
    EXPECT_EQ(failure({ u"front"_s, QString::number(back), u"1"_s, u"https://shop.example"_s }),
        u"That tab now shows a different site than the one approved, so nothing was done."_s);
    EXPECT_EQ(JSONValue(op({ u"front"_s, QString::number(front), u"1"_s, u"https://shop.example"_s })),
        JSONValue::object({ { u"ok"_s, true } }));
    op({ u"front"_s, QString::number(back), u"1"_s, u""_s });
    const JSONValue tabs = op({ u"tabs"_s })[u"tabs"_s];
    EXPECT_EQ((*tabs.array())[0][u"window"_s], JSONValue(back)) << "its window comes first";
    EXPECT_EQ((*tabs.array())[1][u"current"_s], JSONValue(true));
    EXPECT_TRUE(standin->log().contains(u"activate"_s));
}

TEST_F(SafariBridgeTest, SafariRefusingGivesItsSentence)
{
    EXPECT_EQ(failure({ u"show"_s }), u"Unknown Safari operation."_s);

    standin->setOption(u"fail-javascript"_s, u"Error: You must enable 'Allow JavaScript from Apple Events' in the Developer section of Safari Settings to use 'do JavaScript'. (8)"_s);
    EXPECT_TRUE(failure({ u"js"_s, QString::number(front), u"1"_s, u""_s, u"1"_s }).startsWith(u"Safari doesn't let apps run page scripts yet."_s));

    standin->setOption(u"fail-events"_s, u"Error: Not authorized to send Apple events to Safari. (-1743)"_s);
    EXPECT_EQ(failure({ u"tabs"_s }), u"macOS hasn't let Tandrel control Safari. The user can allow it on the Mac in System Settings > Privacy & Security > Automation."_s);

    standin->setOption(u"not-running"_s, u""_s);
    for (const char* operation : { "tabs", "url", "open", "js", "front" })
        EXPECT_EQ(failure({ QString::fromLatin1(operation), QString::number(front), u"1"_s }),
            u"Safari isn't open on this Mac. Ask the user to open it."_s) << operation;
}

} // namespace
