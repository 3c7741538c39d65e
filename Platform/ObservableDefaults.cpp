/*
 * Passes reads and writes to the inner defaults and announces each write.
 */
#include "Platform/ObservableDefaults.h"

namespace tandrel {

ObservableDefaults::ObservableDefaults(std::shared_ptr<Defaults> inner, QObject* parent)
    : QObject(parent)
    , m_inner(std::move(inner))
{
}

QVariant ObservableDefaults::value(const QString& key) const
{
    return m_inner->value(key);
}

void ObservableDefaults::setValue(const QString& key, const QVariant& value)
{
    m_inner->setValue(key, value);
    // Emitted after the write, so a directly connected slot that reads the key gets the inner
    // defaults' new state.
    emit changed(key);
}

void ObservableDefaults::remove(const QString& key)
{
    m_inner->remove(key);
    emit changed(key);
}

} // namespace tandrel
