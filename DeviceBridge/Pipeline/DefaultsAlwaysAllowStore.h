#pragma once

#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"
#include "Platform/Defaults.h"

#include <QSet>

#include <memory>
#include <mutex>

namespace tandrel {

// The always-allow pairs as one sorted text array in the user defaults, read afresh on every call.
class DefaultsAlwaysAllowStore : public AlwaysAllowStore {
public:
    static inline const QString standardKey = QStringLiteral("bridge.alwaysAllow");

    DefaultsAlwaysAllowStore(std::shared_ptr<Defaults> defaults, QString key = standardKey);

    bool contains(const JobKind& kind, const QString& key) const override;
    void add(const JobKind& kind, const QString& key) override;
    void remove(const JobKind& kind, const QString& key) override;
    std::vector<Entry> all() const override;

private:
    QSet<QString> read() const;
    void write(const QSet<QString>& entries);

    std::shared_ptr<Defaults> m_defaults;
    QString m_key;
    mutable std::mutex m_lock;
};

} // namespace tandrel
