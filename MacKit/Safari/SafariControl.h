#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tandrel {

class SafariScripting;

// Safari control: the site guard that keeps the agent off pages it must never touch, and the bridge
// program through which everything reaches Safari.
class SafariControl {
public:
    // This product's web domain and the hosts of its cloud service.
    static const QStringList ownServiceHosts;

    // `ownHosts` are further hosts of this app's own service (from the information list).
    SafariControl(std::shared_ptr<SafariScripting> scripting, QStringList ownHosts);

    const QStringList& ownHosts() const { return m_ownHosts; }

    // "https://host[:port]" with the default port dropped; none for anything but an http or https
    // address with a host. A host that ends in "." or a "\" before the query gives none as well:
    // browsers read such addresses differently from Qt's tolerant parser.
    static std::optional<QString> origin(const QString& url);
    // The lower-cased host of an address that has an origin.
    static std::optional<QString> host(const QString& url);
    // The sentence that refuses the address, or none when it may be used.
    static std::optional<QString> refusal(const QString& url, const QStringList& ownHosts);
    std::optional<QString> refusal(const QString& url) const { return refusal(url, m_ownHosts); }

    // Runs one operation of the bridge program ("tabs", "url", "open", "js", "front" and their
    // arguments) and gives its answer object; an answer that is an error throws ActionError.
    QCoro::Task<JSONObject> runOp(QStringList args) const;
    // The bridge program, sent whole with every operation.
    static const QString& bridgeProgram();

private:
    std::shared_ptr<SafariScripting> m_scripting;
    QStringList m_ownHosts;
};

} // namespace tandrel
