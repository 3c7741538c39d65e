/*
 * Words a job as one line by comparing its raw kind with the kinds it knows, and adds an argument
 * or summary where that tells the user more. A kind without wording of its own falls through to a
 * line that quotes the raw kind, so the result is never empty.
 */
#include "DeviceBridge/Wording/ActionText.h"

#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/CloudSummary.h"
#include "DeviceBridge/Wording/TVWords.h"

namespace tandrel::ActionText {

namespace {

// Falls back to `otherwise` when the argument is absent or is not a string. An empty string counts
// as found and is returned as it is, so the quotes or brackets around it then stay empty.
QString textArgument(const Job& job, const char* key, const QString& otherwise)
{
    const auto found = job.args.find(QString::fromLatin1(key));
    if (found == job.args.end() || !found->second.isString())
        return otherwise;
    return *found->second.string();
}

QString cloudAction(const Job& job)
{
    // The summary comes back trimmed, so one made of blanks only also gets the plain line, without
    // a dangling colon.
    const QString summary = CloudSummary::text(job);
    if (summary.isEmpty())
        return QStringLiteral("Approve a cloud action");
    return QStringLiteral("Approve a cloud action: ") + PerceivedText::cut(summary, CloudSummary::titleLimit);
}

} // namespace

QString generic(const Job& job)
{
    const QString& kind = job.kind.rawValue;
    if (kind == JobKind::shortcutRun.rawValue)
        return QStringLiteral("Run the shortcut “") + textArgument(job, "name", QStringLiteral("?")) + u'”';
    if (kind == JobKind::homeScene.rawValue)
        return QStringLiteral("Run a Home scene");
    if (kind == JobKind::homeSet.rawValue)
        return QStringLiteral("Change a Home accessory (") + textArgument(job, "characteristic", QStringLiteral("setting")) + u')';
    if (kind == JobKind::homeList.rawValue)
        return QStringLiteral("Read your Home: rooms, accessories and scenes");
    if (kind == JobKind::homeTV.rawValue)
        return QStringLiteral("Control a TV in your Home (") + TVWords::summary(job.args) + u')';
    if (kind == JobKind::shortcutList.rawValue)
        return QStringLiteral("List the shortcuts you allow");
    if (kind == JobKind::cloudApprove.rawValue)
        return cloudAction(job);
    return QStringLiteral("Run “") + kind + u'”';
}

} // namespace tandrel::ActionText
