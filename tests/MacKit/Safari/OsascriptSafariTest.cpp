#include "MacKit/Safari/OsascriptSafari.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"
#include "support/Await.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString settingSentence = uR"(Safari doesn't let apps run page scripts yet. The user can turn it on on the Mac: Safari > Settings > Advanced > "Show features for web developers", then Safari > Settings > Developer > "Allow JavaScript from Apple Events".)"_s;
const QString automationSentence = u"macOS hasn't let Tandrel control Safari. The user can allow it on the Mac in System Settings > Privacy & Security > Automation."_s;

// An osascript of the test's own: a shell script the test writes, which records how it was called.
class OsascriptSafariTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<MacActions> actions;

    void install(const QString& body, double timeLimit = OsascriptSafari::timeLimitSeconds)
    {
        const QString path = folder.filePath(u"osascript"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("#!/bin/sh\ncd " + folder.path() + "\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        actions = std::make_shared<MacActions>(Programs(std::map<QString, std::optional<QString>> { { u"osascript"_s, path } }));
        safari = std::make_unique<OsascriptSafari>(actions, timeLimit);
    }
    QString failureOf(QStringList args = {})
    {
        try {
            awaitTask(safari->runJXA(u"program"_s, std::move(args)));
        } catch (const ActionError& error) {
            return error.message();
        }
        return u"(no failure)"_s;
    }
    QByteArray read(const QString& name)
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::unique_ptr<OsascriptSafari> safari;
};

TEST_F(OsascriptSafariTest, SendsTheProgramWithItsArgumentsOnStandardInput)
{
    install(u"printf '%s\\n' \"$@\" > args; cat > program; printf ' {\"ok\":true}\\n'"_s);
    const QString output = awaitTask(safari->runJXA(u"function run(argv) {}\n"_s, { u"js"_s, u"a b\u2028"_s, u""_s }));
    EXPECT_EQ(output, u" {\"ok\":true}\n"_s);
    EXPECT_EQ(read(u"args"_s), "-l\nJavaScript\n-\n") << "nothing after the program's dash";
    EXPECT_EQ(QString::fromUtf8(read(u"program"_s)),
        u"function run(argv) {}\n\nrun = (function (given, argv) {\n    return function () { return given(argv); };\n})(run, [\"js\",\"a b\\u2028\",\"\"]);\n"_s);
    awaitTask(safari->runJXA(u"function run(argv) {}\n"_s, {}));
    EXPECT_EQ(read(u"program"_s), "function run(argv) {}\n") << "a program without arguments goes as it is";
}

TEST_F(OsascriptSafariTest, AnAnswerBeyondTheRunnersDefaultCapArrivesWhole)
{
    // 600 000 bytes: a page reading within the page's budget after the bridge escaped it again.
    install(u"head -c 600000 /dev/zero | tr '\\0' x"_s);
    EXPECT_EQ(awaitTask(safari->runJXA(u"p"_s, {})).size(), 600000);
}

TEST_F(OsascriptSafariTest, FailedRunsGiveTheirSentences)
{
    install(u"head -c 3000000 /dev/zero | tr '\\0' x; sleep 5"_s);
    EXPECT_EQ(failureOf(), u"Safari couldn't do that."_s) << "an answer over the cap ends the run";

    install(u"echo 'execution error: Error: Safari got an error: Not authorized to send Apple events. (-1743)' >&2; exit 1"_s);
    EXPECT_EQ(failureOf(), automationSentence);

    install(u"exec sleep 30"_s, 0.3);
    EXPECT_EQ(failureOf(), u"Safari didn't answer within 30 seconds."_s);

    install(u"exec sleep 30"_s);
    QTimer::singleShot(300, [this] { actions->runner().stopAll(); });
    EXPECT_EQ(failureOf(), u"Stopped by the user on the Mac."_s);

    actions = std::make_shared<MacActions>(Programs(std::map<QString, std::optional<QString>> { { u"osascript"_s, std::nullopt } }));
    safari = std::make_unique<OsascriptSafari>(actions);
    // The runner's own error names where it looked; the answer names no path of this Mac.
    EXPECT_EQ(failureOf(), u"Tandrel couldn't start the script runner that reaches Safari on this Mac."_s);
    install(u"true"_s);
    QFile::setPermissions(folder.filePath(u"osascript"_s), QFileDevice::ReadOwner);
    EXPECT_EQ(failureOf(), u"Tandrel couldn't start the script runner that reaches Safari on this Mac."_s);
}

TEST(OsascriptSafariFailureText, PicksTheFirstRuleThatMatches)
{
    const QString seven = QString(700, u'x');
    struct Case {
        const char* name;
        QString errorOutput;
        QString sentence;
    } cases[] = {
        { "the setting by name", u"Error: Allow JavaScript from Apple Events is off. (-1743)"_s, settingSentence },
        { "the setting in short", u"You must enable 'JavaScript from Apple Events'"_s, settingSentence },
        { "automation refused", u"execution error: (-1743)"_s, automationSentence },
        { "not authorized in any case", u"Not Authorized"_s, automationSentence },
        { "apple events refused", u"osascript is NOT ALLOWED TO SEND APPLE EVENTS"_s, automationSentence },
        { "not running", u"execution error: Application isn't running. (-600)"_s, u"Safari isn't open on this Mac."_s },
        { "not running without a number", u"Safari ISN'T RUNNING"_s, u"Safari isn't open on this Mac."_s },
        { "anything else, trimmed", u"\n  Error: odd.  \n"_s, u"Error: odd."_s },
        { "a long message is cut", seven, QString(500, u'x') },
        { "nothing", u" \n\t"_s, u"Safari couldn't do that."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsascriptSafari::failureText(c.errorOutput), c.sentence) << c.name;
}

} // namespace
