#include "Platform/Keychain.h"

#include "Platform/MemoryKeychain.h"
#include "Platform/SecretServiceKeychain.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace tandrel {

namespace {

// Without an address GLib would try to start a bus of its own; look for the usual socket instead.
bool sessionBusExists()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

} // namespace

std::shared_ptr<Keychain> Keychain::platform()
{
    if (sessionBusExists()) {
        auto desktop = std::make_shared<SecretServiceKeychain>(SecretServiceKeychain::defaultCollection);
        const std::int32_t status = desktop->check();
        if (status == KeychainStatus::success)
            return desktop;
        std::fprintf(stderr, "No Secret Service keyring on the session bus (status %d): secrets are kept in memory "
                             "until the program ends.\n", int(status));
    } else {
        std::fprintf(stderr, "No session bus: secrets are kept in memory until the program ends.\n");
    }
    return std::make_shared<MemoryKeychain>();
}

} // namespace tandrel
