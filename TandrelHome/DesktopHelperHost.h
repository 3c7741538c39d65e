#pragma once

#include "HomeHelperKit/HelperHost.h"
#include "Platform/AutostartEntry.h"

#include <functional>
#include <memory>

namespace tandrel {

class UrlOpener;

// The helper on a desktop: this machine's host name, a login item as an XDG autostart entry, links
// opened through the URL opener, and what happens said on standard error.
class DesktopHelperHost : public HelperHost {
public:
    using Say = std::function<void(const QString&)>;

    // `program` is what the autostart entry runs; `autostartFolder` where it is written.
    DesktopHelperHost(std::shared_ptr<UrlOpener> opener, QString program, QString autostartFolder, Say say);

    // "$XDG_CONFIG_HOME/autostart".
    static QString autostartFolderOfThisProcess();
    QString loginItemPath() const;

    QString deviceName() const override;
    void setLoginItem(bool on) override;
    void setRunning(bool running) override;
    void open(const QUrl& url) override;

private:
    AutostartEntry loginItem() const;

    std::shared_ptr<UrlOpener> m_opener;
    QString m_program;
    QString m_autostartFolder;
    Say m_say;
};

} // namespace tandrel
