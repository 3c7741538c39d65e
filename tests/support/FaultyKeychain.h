#pragma once

#include "Platform/MemoryKeychain.h"

#include <QSet>
#include <QString>

namespace tandrel::test {

// A keychain in memory that refuses, while asked to, the reads or the writes of the items of some
// services, with the status a locked keychain gives.
class FaultyKeychain : public MemoryKeychain {
public:
    QSet<QString> refuseReadsOf;
    QSet<QString> refuseWritesOf;

    static constexpr std::int32_t refusal = KeychainStatus::interactionNotAllowed;

    KeychainRead read(const KeychainItem& item) const override
    {
        if (refuseReadsOf.contains(item.service))
            return { refusal, {} };
        return MemoryKeychain::read(item);
    }
    std::int32_t add(const KeychainItem& item, const QByteArray& secret, const std::optional<QString>& label) override
    {
        return refuseWritesOf.contains(item.service) ? refusal : MemoryKeychain::add(item, secret, label);
    }
    std::int32_t update(const KeychainItem& item, const QByteArray& secret) override
    {
        return refuseWritesOf.contains(item.service) ? refusal : MemoryKeychain::update(item, secret);
    }
    std::int32_t replace(const KeychainItem& item, const QByteArray& secret) override
    {
        return refuseWritesOf.contains(item.service) ? refusal : MemoryKeychain::replace(item, secret);
    }
};

} // namespace tandrel::test
