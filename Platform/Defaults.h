#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tandrel {

// The user defaults: small settings kept across restarts, keyed by dotted names.
// Values are plain data (bool, number, text, lists and maps of them); every implementation hands
// back the same types it would after a restart, so a bool never comes back as the text "true".
// All operations may be called from any thread.
class Defaults {
public:
    virtual ~Defaults();

    // An invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    // An invalid value removes the key.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Strict readers: a value of another type counts as absent.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    // Only a list whose every member is text.
    std::optional<QStringList> stringList(const QString& key) const;

    // The plain-data form every implementation stores: numbers as double, lists as QVariantList,
    // maps as QVariantMap. A value without a plain-data form becomes invalid.
    static QVariant normalized(const QVariant& value);
};

} // namespace tandrel
