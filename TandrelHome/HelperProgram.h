#pragma once

#include "DeviceBridge/Model/AppInfo.h"
#include "Platform/Defaults.h"
#include "Platform/Keychain.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace tandrel {

class HTTPTransport;
class HelperController;
class HomeLinkRunner;
class LinkInbox;
class UrlOpener;
class DesktopHelperHost;

// The running copy of the Apple Home helper: takes the links that its later starts forward, hands the
// helper's links to its controller, and keeps its own live link to the service while Apple Home
// control is on. Says what happens on standard error.
class HelperProgram : public QObject {
    Q_OBJECT
public:
    struct Environment {
        AppInfo info;
        QUrl serviceURL;
        std::shared_ptr<Keychain> keychain;
        std::shared_ptr<Defaults> defaults;
        std::shared_ptr<HTTPTransport> transport;
        std::shared_ptr<UrlOpener> opener;
        QString supportFolder;
        QString homePath;
        // What the login item starts.
        QString program;
        QString autostartFolder;
    };

    explicit HelperProgram(Environment environment, QObject* parent = nullptr);
    ~HelperProgram() override;

    // Takes links from later starts; false when another copy does already.
    bool listen();
    // Starts the controller, then handles the link this start was given (an empty URL for none).
    void start(const QUrl& first);
    void take(const QUrl& url);

    static void say(const QString& line);

private:
    void pairingLost();

    Environment m_environment;
    std::shared_ptr<DesktopHelperHost> m_host;
    std::shared_ptr<HomeLinkRunner> m_link;
    std::unique_ptr<HelperController> m_controller;
    std::unique_ptr<LinkInbox> m_inbox;
};

} // namespace tandrel
