#pragma once

#include "TandrelDesign/TandrelColor.h"

#include <QString>

#include <array>
#include <optional>

// The risk class of an action, ordered from harmless to never allowed.
enum class TandrelRisk { read = 0, change = 1, outbound = 2, security = 3, never = 4 };

namespace TandrelRiskInfo {

// How far "always allow" may reach for a risk.
enum class AlwaysAllow { none, narrow, full };

inline constexpr std::array<TandrelRisk, 5> allCases{TandrelRisk::read, TandrelRisk::change, TandrelRisk::outbound,
                                                     TandrelRisk::security, TandrelRisk::never};

std::optional<TandrelRisk> fromRaw(int raw);
int rawValue(TandrelRisk risk);
QString title(TandrelRisk risk);
QString symbol(TandrelRisk risk);
QString explanation(TandrelRisk risk);
TandrelTone tone(TandrelRisk risk);
bool asks(TandrelRisk risk);
bool needsBiometrics(TandrelRisk risk);
bool isBlocked(TandrelRisk risk);
AlwaysAllow alwaysAllow(TandrelRisk risk);

} // namespace TandrelRiskInfo
