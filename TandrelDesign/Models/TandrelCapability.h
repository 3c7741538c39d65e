#pragma once

#include "TandrelDesign/TandrelColor.h"

#include <QString>

// What an ability can do on this machine: nothing (and why), run at once, or run after a tap.
struct TandrelCapability {
    enum class Kind { unavailable, runsNow, needsTap };

    struct Label {
        QString text;
        TandrelTone tone;

        bool operator==(const Label&) const = default;
    };

    Kind kind = Kind::unavailable;
    // Why it is unavailable; only that kind carries it.
    QString text;

    bool operator==(const TandrelCapability&) const = default;

    // The pill text and tone; an unavailable capability without a reason reads "Unavailable".
    Label label() const;
};
