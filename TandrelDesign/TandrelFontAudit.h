#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Counts, while it is on, each choice a font builder makes between a design face and a system
// face, keyed "use|face|face" or "use|face|fallback". Safe from any thread.
namespace TandrelFontAudit {

enum class Use { display, text, label };

QString toRaw(Use use);
std::optional<Use> useFromRaw(const QString& raw);

bool isOn();
void setOn(bool on);
QHash<QString, int> snapshot();
void record(Use use, const QString& face, bool fallback);

} // namespace TandrelFontAudit
