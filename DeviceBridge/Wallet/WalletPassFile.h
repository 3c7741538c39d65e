#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tandrel {

class Args;

// The pass file of a job that adds a pass to Wallet, as the service sends it: the bytes in base64,
// never a link, since the device fetches nothing itself.
struct WalletPassFile {
    static constexpr int maxFrom = 253;

    QByteArray data;
    std::optional<QString> from;

    // Throws ExecutorError (failed) for a link, or for data that is missing or not base64.
    static WalletPassFile read(const Args& args);
};

} // namespace tandrel
