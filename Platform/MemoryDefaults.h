#pragma once

#include "Platform/Defaults.h"

#include <QVariantMap>

#include <mutex>

namespace tandrel {

// User defaults that last as long as the object: for tests and for runs that must not persist.
class MemoryDefaults : public Defaults {
public:
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    mutable std::mutex m_lock;
    QVariantMap m_values;
};

} // namespace tandrel
