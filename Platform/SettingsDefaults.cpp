#include "Platform/SettingsDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tandrel {

namespace {

// A one-element array, so that scalars have a JSON text of their own.
QString encode(const QVariant& value)
{
    const QJsonArray wrapper { QJsonValue::fromVariant(value) };
    return QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
}

QVariant decode(const QVariant& stored)
{
    if (!stored.isValid())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isArray() || document.array().size() != 1)
        return Defaults::normalized(stored); // written by hand or by another program: take it as it reads
    return Defaults::normalized(document.array().first().toVariant());
}

} // namespace

SettingsDefaults::SettingsDefaults()
    : m_settings(std::make_unique<QSettings>())
{
}

SettingsDefaults::SettingsDefaults(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

QVariant SettingsDefaults::value(const QString& key) const
{
    std::lock_guard guard(m_lock);
    return decode(m_settings->value(key));
}

void SettingsDefaults::setValue(const QString& key, const QVariant& value)
{
    const QVariant stored = normalized(value);
    std::lock_guard guard(m_lock);
    if (stored.isValid())
        m_settings->setValue(key, encode(stored));
    else
        m_settings->remove(key);
    m_settings->sync();
}

void SettingsDefaults::remove(const QString& key)
{
    std::lock_guard guard(m_lock);
    m_settings->remove(key);
    m_settings->sync();
}

QString SettingsDefaults::fileName() const
{
    std::lock_guard guard(m_lock);
    return m_settings->fileName();
}

} // namespace tandrel
