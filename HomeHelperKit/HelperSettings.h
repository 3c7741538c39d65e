#pragma once

namespace tandrel {

// What the helper keeps across starts.
class HelperSettings {
public:
    virtual ~HelperSettings() = default;

    // Whether the helper runs Apple Home control.
    virtual bool runsHome() const = 0;
    virtual void setRunsHome(bool on) = 0;
    // Whether the helper finished pairing through a hand-off from the Mac app: a token without it is
    // never used.
    virtual bool confirmed() const = 0;
    virtual void setConfirmed(bool confirmed) = 0;
};

} // namespace tandrel
