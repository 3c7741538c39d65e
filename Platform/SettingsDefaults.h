#pragma once

#include "Platform/Defaults.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <mutex>

namespace tandrel {

// The user defaults of the app, in the INI file QSettings keeps for the application's name, or a
// given one. Each value is stored as its JSON text, so its type survives a restart (QSettings' own
// text form turns a bool into "true" and a one-element list into a plain text). QSettings reads the
// file once; each change writes it whole through the durable replace, in the same INI form, because
// QSettings' own write reports success after a full disk emptied the file. A change that cannot be
// written holds until the program ends, says so on standard error, and leaves the file as it was.
class SettingsDefaults : public Defaults {
public:
    SettingsDefaults();
    explicit SettingsDefaults(const QString& iniFile);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    QString fileName() const;

    // The INI text QSettings reads back as these values, keys with "/" going to their sections.
    static QByteArray iniText(const QMap<QString, QVariant>& values);

private:
    void change(const QString& key, const QVariant& stored);

    mutable std::mutex m_lock;
    QString m_file;
    QMap<QString, QVariant> m_values; // as stored: mostly JSON texts
};

} // namespace tandrel
