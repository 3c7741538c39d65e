#pragma once

#include "HomeHelperKit/HelperSettings.h"
#include "Platform/Defaults.h"

#include <memory>

namespace tandrel {

// The helper's settings in its user defaults; an absent key reads as false.
class DefaultsHelperSettings : public HelperSettings {
public:
    static constexpr auto key = "td.home.runsHome";
    static constexpr auto confirmedKey = "td.home.handoff";

    explicit DefaultsHelperSettings(std::shared_ptr<Defaults> defaults)
        : m_defaults(std::move(defaults))
    {
    }

    bool runsHome() const override;
    void setRunsHome(bool on) override;
    bool confirmed() const override;
    void setConfirmed(bool confirmed) override;

private:
    std::shared_ptr<Defaults> m_defaults;
};

} // namespace tandrel
