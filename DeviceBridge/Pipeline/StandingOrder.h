#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

#include <span>

namespace tandrel {

// One action that may be always allowed, with where it stands. Identified by its id.
struct StandingOrder {
    enum class State {
        active, // runs without asking
        paused, // was always allowed; asks until resumed
        off, // asks
    };

    QString id;
    QString category;
    QString label;
    State state = State::off;

    bool operator==(const StandingOrder&) const = default;
};

std::span<const WireName<StandingOrder::State>> wireNames(StandingOrder::State);

} // namespace tandrel
