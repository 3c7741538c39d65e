#pragma once

#include <QString>

// The sentences of the connect flow.
namespace TandrelAppConnect {

QString allowTitle(const QString& client);
// The last two digits of the number the two screens both show, 00 to 99; a negative number counts
// back from 100.
QString matchText(int number);
QString codeWarning();
QString connectedText(const QString& client, bool deviceOnly, const QString& deviceName);

} // namespace TandrelAppConnect
