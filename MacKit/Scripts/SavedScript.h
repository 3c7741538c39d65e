#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "MacKit/Scripts/ScriptGuard.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// A script the person saved, which the AI agent can run by name.
struct SavedScript {
    QString name;
    QString summary; // what it does, shown to the AI agent
    ScriptGuard::Language language = ScriptGuard::Language::applescript;
    QString source;
    QStringList inputs; // the names of its inputs, in order
    // The digest of the source that "always allow" was given for.
    std::optional<QString> alwaysAllowedHash;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The digest of the current source.
    QString hash() const;
    // An always-allow decision lapses as soon as the source changes.
    bool isAlwaysAllowed() const { return alwaysAllowedHash && *alwaysAllowedHash == hash(); }

    bool operator==(const SavedScript&) const = default;
    static SavedScript fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
