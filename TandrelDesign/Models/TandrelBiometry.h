/*
 * Declares the ways to authenticate and the look-ups from each to its texts.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// How this Mac authenticates its person.
enum class TandrelBiometry { faceID, touchID, opticID, passcode };

namespace TandrelBiometryInfo {

// fromRaw searches this list, so a kind left out here could not be read back from its raw value.
inline constexpr std::array<TandrelBiometry, 4> allCases{TandrelBiometry::faceID, TandrelBiometry::touchID,
                                                         TandrelBiometry::opticID, TandrelBiometry::passcode};

QString rawValue(TandrelBiometry biometry);
std::optional<TandrelBiometry> fromRaw(const QString& raw);
QString name(TandrelBiometry biometry);
QString symbol(TandrelBiometry biometry);
QString approveTitle(TandrelBiometry biometry);

} // namespace TandrelBiometryInfo
