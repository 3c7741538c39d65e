/*
 * Picks one sentence from a failed script's error output by trying three sources in turn: a
 * refused permission, the script's own message, a general failure. The permission comes first
 * because its output may carry an error text too.
 */
#include "MacKit/Actions/AutomationErrorMessage.h"

#include "DeviceBridge/Model/PerceivedText.h"

#include <QRegularExpression>

namespace tandrel {

QString automationErrorMessage(const QString& errorOutput, const QString& appName)
{
    // -1743 is the Apple event error for an app this one may not control.
    if (errorOutput.contains(u"-1743") || errorOutput.contains(u"not authorized", Qt::CaseInsensitive)) {
        return QStringLiteral("Tandrel isn't allowed to control %1. The user can allow it in System Settings, "
                              "Privacy & Security, Automation.")
            .arg(appName);
    }
    const QString marker = QStringLiteral("Error: ");
    const qsizetype at = errorOutput.indexOf(marker);
    if (at >= 0) {
        static const QRegularExpression errorNumber(QStringLiteral("\\s*\\(-?\\d+\\)$"));
        // Trimmed first, as the pattern matches only at the end. From “Error: No such note.
        // (-2700)” this leaves “No such note.”; if nothing but the number was there, the general
        // sentence is used.
        QString detail = errorOutput.mid(at + marker.size()).trimmed();
        detail.remove(errorNumber);
        detail = PerceivedText::prefix(detail.trimmed(), 500);
        if (!detail.isEmpty())
            return detail;
    }
    return QStringLiteral("%1 could not do that.").arg(appName);
}

} // namespace tandrel
