#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tandrel {

// Reads the connect-request id out of a connect link: an https link to an accepted host with the
// path "/connect", or the app's own link "<scheme>://connect"; the id is the fragment.
namespace ConnectLink {

std::optional<QString> requestID(const QUrl& link, const QStringList& hosts, const std::optional<QString>& appScheme);
// https links to the one host only.
std::optional<QString> requestID(const QUrl& link, const QString& host);

} // namespace ConnectLink

} // namespace tandrel
