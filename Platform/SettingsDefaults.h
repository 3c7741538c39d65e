#pragma once

#include "Platform/Defaults.h"

#include <QSettings>

#include <memory>
#include <mutex>

namespace tandrel {

// The user defaults of the app, kept by QSettings: the standard place for the application's name,
// or a given INI file. Each value is stored as its JSON text, so its type survives a restart
// (QSettings' own text form turns a bool into "true" and a one-element list into a plain text).
class SettingsDefaults : public Defaults {
public:
    SettingsDefaults();
    explicit SettingsDefaults(const QString& iniFile);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    QString fileName() const;

private:
    mutable std::mutex m_lock;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tandrel
