#pragma once

#include "MacKit/SafariAutoFill/SafariPressTarget.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace tandrel {

// What the agent asks Safari's own AutoFill or Apple Pay to fill; the person confirms in Safari's
// sheet and the agent never sees what is filled.
enum class SafariAutoFillKind { password, passkey, card, contact, applePay };

namespace SafariAutoFill {

// Every kind in its order.
std::span<const SafariAutoFillKind> allKinds();
QString rawValue(SafariAutoFillKind kind);
// Only the exact raw values make a kind.
std::optional<SafariAutoFillKind> fromRawValue(QStringView text);
// The item of Safari's AutoFill submenu that brings up the sheet; none for the kinds that a press
// in the page brings up.
std::optional<QString> menuIdentifier(SafariAutoFillKind kind);
SafariPressTarget pressTarget(SafariAutoFillKind kind);
// Whether the kind puts a saved secret into the page (which then bars the agent's scripts there).
bool fillsSecret(SafariAutoFillKind kind);
// The sheet's name as the texts to the agent and the person give it.
QString sheetName(SafariAutoFillKind kind);

} // namespace SafariAutoFill

} // namespace tandrel
