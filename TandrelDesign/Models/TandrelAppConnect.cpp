/*
 * Builds the connect flow's texts. Sentences are translated at each call and filled in afterwards,
 * so the look-up key is the fixed template and never contains a client's name.
 */
#include "TandrelDesign/Models/TandrelAppConnect.h"

#include <QCoreApplication>

namespace TandrelAppConnect {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TandrelAppConnect", text);
}

} // namespace

QString allowTitle(const QString& client)
{
    return tr(QT_TRANSLATE_NOOP("TandrelAppConnect", "Allow %1 to use your iCloud?")).arg(client);
}

QString matchText(int number)
{
    // The remainder keeps the number's sign in C++: 1234 gives 34, but -5 gives -5, which becomes
    // 95. A single digit is then padded, 7 to "07".
    int rest = number % 100;
    if (rest < 0)
        rest += 100;
    return QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString codeWarning()
{
    return tr(QT_TRANSLATE_NOOP("TandrelAppConnect",
                                "Only approve a code you started yourself. Check that the number on your computer "
                                "is the same. If it isn’t, decline."));
}

QString connectedText(const QString& client, bool deviceOnly, const QString& deviceName)
{
    if (!deviceOnly)
        return tr(QT_TRANSLATE_NOOP("TandrelAppConnect", "Connected. %1 can now use your iCloud.")).arg(client);
    // Both names go in with one call, so a "%2" inside the client's name is not replaced.
    return tr(QT_TRANSLATE_NOOP("TandrelAppConnect", "Connected. %1 can now use your iCloud through %2."))
        .arg(client, deviceName);
}

} // namespace TandrelAppConnect
