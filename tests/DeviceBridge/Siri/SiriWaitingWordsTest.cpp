/*
 * Checks the title that SiriWaitingWords gives a waiting job, through one table of jobs and
 * expected texts. Each row builds a job from a kind and optional arguments, and the loop passes it
 * on with the same sentence, `given`. The expected title is that sentence unchanged, a text built
 * from the arguments, or a general phrase chosen by the kind.
 */
#include "DeviceBridge/Siri/SiriWaitingWords.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id is the same for every job, so the rows differ in kind and arguments alone.
Job job(const char* kind, JSONObject args = {})
{
    Job made;
    made.id = u"j"_s;
    made.kind = JobKind(kind);
    made.args = std::move(args);
    return made;
}

} // namespace

TEST(SiriWaitingWords, NamesAWaitingJobByItsKind)
{
    // Comes back unchanged for kinds such as music.control, while music.play gets "A Music
    // action": the choice rests on the whole kind, not on its first part.
    const QString given = u"Turn on the hall light"_s;
    // Ten characters over the 120 a recipient may take. A shortcut name stops at 80 and a cloud
    // tool at 60, where underscores become blanks, so 70 underscores give 60 blanks. An empty
    // recipient still counts as text, unlike an array or a missing one.
    const QString longTo = QString(130, u'x');
    const struct {
        Job job;
        QString title;
    } cases[] {
        { job("reminders.create"), u"A Reminders action"_s },
        { job("drive.read"), u"An iCloud Drive action"_s },
        { job("airdrop.send"), u"An AirDrop action"_s },
        { job("alarm.create"), u"An Alarms action"_s },
        { job("ios.safari.open"), u"A Safari action"_s },
        { job("findmy.locate"), u"A Find My action"_s },
        { job("mac.shell.run"), u"A Mac action"_s },
        { job("weather.get"), u"An action waiting for you"_s },
        { job(""), u"An action waiting for you"_s },
        { job(".drive.read"), u"An iCloud Drive action"_s },
        { job("..keychain"), u"A Passwords action"_s },
        { job("home.set"), given },
        { job("home.scene"), given },
        { job("appletv.keys"), given },
        { job("mac.apps.open"), given },
        { job("music.control"), given },
        { job("music.set_speakers"), given },
        { job("tv.control"), given },
        { job("tv.play"), u"A TV app action"_s },
        { job("music.play"), u"A Music action"_s },
        { job("shortcut.run", { { u"name"_s, u"Morning"_s } }), u"Run the shortcut \u201CMorning\u201D"_s },
        { job("shortcut.run"), u"Run a shortcut"_s },
        { job("shortcut.run", { { u"name"_s, 5 } }), u"Run a shortcut"_s },
        { job("shortcut.run", { { u"name"_s, QString(90, u'm') } }), u"Run the shortcut \u201C"_s + QString(80, u'm') + u"\u201D"_s },
        { job("shortcut.list"), u"A Shortcuts action"_s },
        { job("cloud.approve", { { u"tool"_s, u"send_email"_s } }), u"A cloud action: send email"_s },
        { job("cloud.approve"), u"A cloud action"_s },
        { job("cloud.approve", { { u"tool"_s, u""_s } }), u"A cloud action"_s },
        { job("cloud.approve", { { u"tool"_s, QString(70, u'_') } }), u"A cloud action: "_s + QString(60, u' ') },
        { job("messages.send", { { u"to"_s, u"Ann"_s } }), u"Send a message to Ann"_s },
        { job("messages.send", { { u"to"_s, longTo } }), u"Send a message to "_s + longTo.left(120) },
        { job("messages.send", { { u"to"_s, u""_s } }), u"Send a message to "_s },
        { job("messages.send", { { u"to"_s, JSONArray { u"Ann"_s } } }), u"Send a message in a conversation"_s },
        { job("messages.send"), u"Send a message in a conversation"_s },
        { job("messages.read"), u"A Messages action"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiriWaitingWords::title(c.job, given), c.title) << c.job.kind.rawValue.toStdString();
}
