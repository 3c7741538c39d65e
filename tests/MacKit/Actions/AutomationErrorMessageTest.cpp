/*
 * Runs automationErrorMessage over sample script outputs, with Notes as the app name, and compares
 * the sentence it returns. A refused permission, recognised by its number or by its wording in any
 * case, gives one fixed text; otherwise the words after the marker are kept, and a general
 * sentence stands in when there are none.
 */
#include "MacKit/Actions/AutomationErrorMessage.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(AutomationErrorMessage, wordsTheErrorOutputOfAScriptRun)
{
    const QString denied = QStringLiteral("Tandrel isn't allowed to control Notes. The user can allow it in System "
                                          "Settings, Privacy & Security, Automation.");
    // "Error:  (-1728)" has only blanks left once the number is dropped, so it ends like output
    // without a marker. The long row shows the cap: 600 characters in, exactly 500 out, with no
    // ellipsis.
    const struct {
        const char* name;
        QString output;
        QString expected;
    } cases[] = {
        { "permission by number", QStringLiteral("execution error: Not allowed. (-1743)"), denied },
        { "permission by words", QStringLiteral("Error: Application is NOT AUTHORIZED to send"), denied },
        { "script error without its number",
            QStringLiteral("0:12: execution error: Error: Can’t get note \"x\". (-1728)\n"),
            QStringLiteral("Can’t get note \"x\".") },
        { "script error without a number", QStringLiteral("Error: The list is empty.  "),
            QStringLiteral("The list is empty.") },
        { "nothing after the marker", QStringLiteral("Error:  (-1728)"), QStringLiteral("Notes could not do that.") },
        { "no marker", QStringLiteral("something broke"), QStringLiteral("Notes could not do that.") },
        { "no output", QString(), QStringLiteral("Notes could not do that.") },
        { "long error cut", QStringLiteral("Error: ") + QString(600, u'x'), QString(500, u'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(automationErrorMessage(c.output, QStringLiteral("Notes")), c.expected);
    }
}
