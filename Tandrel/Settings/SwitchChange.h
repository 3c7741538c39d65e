#pragma once

#include <QString>

namespace tandrel {

// How a change of one of the person's switches ended: stored, or refused with the sentence that says
// why. True exactly when it was stored.
struct SwitchChange {
    enum class Case {
        stored,
        notConfirmed,
        cannotConfirm, // this machine has no way to ask the person
        accessNotGiven,
        noSwitchOfItsOwn,
        notSaved,
        abandoned, // the settings were gone when the confirmation or the access answer came
    };

    Case outcome = Case::stored;
    QString reason; // refused: what to tell the person

    static SwitchChange stored() { return {}; }
    static SwitchChange refused(Case outcome, QString reason) { return { outcome, std::move(reason) }; }

    explicit operator bool() const { return outcome == Case::stored; }
    bool operator==(const SwitchChange&) const = default;
};

} // namespace tandrel
