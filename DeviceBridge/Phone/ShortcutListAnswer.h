#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tandrel {

// The iPhone edition's answer to a shortcut listing: the names the person allowed, how shortcuts
// start on iPhone and iPad, how the person adds one, and the two starter shortcuts.
namespace ShortcutListAnswer {

struct Starter {
    QString name;
    QString input;
    QString does;
};

extern const QString iPhoneLimit;
const std::vector<Starter>& starters();

QString addSteps(const QString& what);
// {"shortcuts", "limit", "how_to_add", "starters"}; a starter is on the list only by its exact name.
JSONValue answer(const QStringList& names);
// The names as a compact JSON array.
QString encode(const QStringList& names);
// None for no text, and for a text that is not a JSON array of strings.
std::optional<QStringList> decode(const std::optional<QString>& text);

} // namespace ShortcutListAnswer

} // namespace tandrel
