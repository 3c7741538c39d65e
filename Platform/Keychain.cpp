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

// Why the desktop keyring can't be used, for the line that says secrets stay in memory.
const char* unavailableReason(std::int32_t status)
{
    switch (status) {
    case KeychainStatus::notAvailable:
        return "nothing answers for the Secret Service on the session bus";
    case KeychainStatus::noSuchKeychain:
        return "the Secret Service has no default keyring";
    case KeychainStatus::interactionNotAllowed:
        return "the default keyring is locked";
    case KeychainStatus::userCanceled:
        return "the default keyring was not unlocked";
    default:
        return "the Secret Service failed to answer";
    }
}

} // namespace

bool KeychainItem::isNameable() const
{
    return !service.contains(QChar(0)) && !account.contains(QChar(0)) && !accessGroup.value_or(QString()).contains(QChar(0));
}

std::shared_ptr<Keychain> Keychain::platform()
{
    if (sessionBusExists()) {
        auto desktop = std::make_shared<SecretServiceKeychain>(SecretServiceKeychain::defaultCollection);
        const std::int32_t status = desktop->check();
        if (status == KeychainStatus::success)
            return desktop;
        std::fprintf(stderr, "No Secret Service keyring (%s): secrets are kept in memory until the program ends.\n",
                     unavailableReason(status));
    } else {
        std::fprintf(stderr, "No session bus: secrets are kept in memory until the program ends.\n");
    }
    return std::make_shared<MemoryKeychain>();
}

} // namespace tandrel
