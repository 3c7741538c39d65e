#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// One Apple TV: as discovery found it, or as a saved pairing names it.
struct AppleTVDevice {
    QString name; // the service instance name; the name the agent gives as "device"
    QString id; // "rpMRtID", else the service name: what links a device with its saved pairing
    QString model; // "rpMd"; empty when made from a saved pairing
    std::optional<QString> host; // with port, reached there instead of by its service name
    std::optional<quint16> port;

    bool operator==(const AppleTVDevice&) const = default;
};

// How the agent's names are matched with the Apple TVs'.
namespace AppleTVNames {

// Without blanks, tabs and other spaces at either end; line breaks stay.
QString trimmed(const QString& name);
// Equal, ignoring letter case.
bool same(const QString& a, const QString& b);

} // namespace AppleTVNames

} // namespace tandrel
