/*
 * Turns a capability's kind into pill text and a tone; a reason stored for the unavailable kind is
 * returned as it stands, while the stock wordings go through translation.
 */
#include "TandrelDesign/Models/TandrelCapability.h"

#include <QCoreApplication>

TandrelCapability::Label TandrelCapability::label() const
{
    switch (kind) {
    case Kind::runsNow:
        return { QCoreApplication::translate("TandrelCapability", "Runs now"), TandrelTone::ok };
    case Kind::needsTap:
        return { QCoreApplication::translate("TandrelCapability", "Needs a tap"), TandrelTone::accent };
    case Kind::unavailable:
        break;
    }
    return { text.isEmpty() ? QCoreApplication::translate("TandrelCapability", "Unavailable") : text,
        TandrelTone::neutral };
}
