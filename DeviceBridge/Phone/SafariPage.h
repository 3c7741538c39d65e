#pragma once

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <span>

// The iPhone edition's own names; the Mac's Safari control has a page script of the same name.
namespace tandrel::Phone {

// A public https page the iPhone opens inside the app for the person to use themselves (to sign in
// or pay); the AI agent never sees it. This holds the job's rules; the iPhone edition presents it.
namespace SafariPage {

extern const QString capability;
inline constexpr qsizetype maxURLLength = 2048;
inline constexpr std::uint64_t waitForDoneSeconds = 180;

enum class Outcome { opened, finishedByPerson };
std::span<const WireName<Outcome>> wireNames(Outcome);
inline constexpr std::array allOutcomes { Outcome::opened, Outcome::finishedByPerson };
// {"state": the outcome's wire text, "note": what it means for the agent}: the job's result.
JSONValue json(Outcome outcome);

struct Target {
    QUrl url;
    QString host; // lower case
};

// The address to open, checked; ExecutorError (invalid_input) for anything but one public https
// address with a website's name.
Target read(const Args& args);
QString describe(const QString& host);

} // namespace SafariPage

} // namespace tandrel::Phone
