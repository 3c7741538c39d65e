#pragma once

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <variant>

namespace tandrel {

// The page function that reads and acts in a web page, and the JavaScript texts that Safari control
// runs in a tab through the bridge's "js" operation. Both are built fresh for every run.
namespace SafariPage {

// A call argument: a text or a whole number.
using JSONLike = std::variant<QString, qint64>;
using Arguments = std::map<QString, JSONLike>;

// The page function alone, without the call around it.
const QString& script();
// The expression that calls the page function with the operation and arguments; its value is the
// page's JSON answer.
QString call(const QString& operation, const Arguments& arguments);
// The expression that runs the agent's script as a function body and answers the JSON text of
// {"ok": true, "value": ...} or {"ok": false, "error": ...}. With an expected origin nothing runs on
// a page of another origin.
QString wrap(const QString& agentScript, const std::optional<QString>& expectOrigin);

} // namespace SafariPage

} // namespace tandrel
