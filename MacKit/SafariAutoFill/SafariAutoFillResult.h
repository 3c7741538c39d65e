#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "MacKit/Safari/SafariAutoFillKind.h"

#include <QString>

namespace tandrel {

// What opening Safari's AutoFill or Apple Pay sheet gives the agent: which sheet, on which host,
// whether it was seen on screen, and what happens next. Never what the person picks.
struct SafariAutoFillResult {
    QString what; // the kind's raw value
    QString host;
    bool sheetSeen = false;
    QString note;

    bool operator==(const SafariAutoFillResult&) const = default;
    static SafariAutoFillResult fromJSON(const JSONValue& value);
    JSONValue toJSON() const;

    // The result for the kind, with its note.
    static SafariAutoFillResult of(SafariAutoFillKind kind, QString host, bool sheetSeen);
};

} // namespace tandrel
