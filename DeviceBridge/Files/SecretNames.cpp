/*
 * Decides from a single name, without looking at the item, whether it counts as secret: by the
 * whole name, by the prefix ".env." or by its ending.
 */
#include "DeviceBridge/Files/SecretNames.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tandrel {

// Expects one path piece; a whole path such as "/home/x/.ssh" would not match the entry ".ssh".
bool isSecretName(const QString& name)
{
    // Built once, safely under concurrent first use; only read afterwards.
    static const QSet<QString> secretNames {
        QStringLiteral(".ssh"), QStringLiteral(".gnupg"), QStringLiteral(".aws"), QStringLiteral(".azure"),
        QStringLiteral(".kube"), QStringLiteral(".docker"), QStringLiteral(".netrc"), QStringLiteral(".npmrc"),
        QStringLiteral(".pypirc"), QStringLiteral(".git-credentials"), QStringLiteral(".password-store"),
        QStringLiteral("keychains"), QStringLiteral(".env"), QStringLiteral(".git"), QStringLiteral("id_rsa"),
        QStringLiteral("id_ecdsa"), QStringLiteral("id_ed25519"), QStringLiteral("id_dsa"), QStringLiteral("credentials"),
        QStringLiteral("cookies"),
    };
    static const QStringList secretSuffixes {
        QStringLiteral(".keychain"), QStringLiteral(".keychain-db"), QStringLiteral(".p12"), QStringLiteral(".pfx"),
        QStringLiteral(".kdbx"), QStringLiteral(".1pux"), QStringLiteral(".opvault"), QStringLiteral(".agilekeychain"),
        QStringLiteral(".pem"), QStringLiteral(".key"),
    };
    // The entries are in lower case, so "ID_RSA" matches only after this step, and a new entry
    // must be lower case too. ".env.local" matches by its prefix and "Server.PEM" by its ending,
    // while ".envrc" matches nothing.
    const QString lower = name.toLower();
    if (secretNames.contains(lower) || lower.startsWith(QStringLiteral(".env.")))
        return true;
    return std::any_of(secretSuffixes.begin(), secretSuffixes.end(), [&](const QString& suffix) { return lower.endsWith(suffix); });
}

} // namespace tandrel
