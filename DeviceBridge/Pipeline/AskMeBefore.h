#pragma once

#include "DeviceBridge/Pipeline/AutonomyLevel.h"

#include <QList>
#include <QString>

#include <optional>

namespace tandrel {

class StandingOrders;

// The texts of the "ask me before" choice.
namespace AskMeBefore {

struct Choice {
    AutonomyLevel level;
    QString label;

    bool operator==(const Choice&) const = default;
};

const QList<Choice>& choices();
// What a level means; `full` reads like `sends`.
QString note(AutonomyLevel level);
// What always asks; none when neither does.
std::optional<QString> alwaysNote(bool health, bool wallet);
// The level the choice shows for these orders: their common level, else the default, and `sends`
// in place of `full`.
AutonomyLevel shown(const StandingOrders& orders);

inline const QString neverSent = QStringLiteral(
    "Tandrel refuses messages that look like they carry a one-time code, a password-reset link or a private key.");

} // namespace AskMeBefore

} // namespace tandrel
