#pragma once

#include "Tandrel/Updates/UpdaterController.h"

#include <functional>

namespace tandrel::test {

// An updater the test drives: its flags are fields, a check is counted (and runs `onCheck`), and
// the test emits the outcomes through the controller's signals.
class FakeUpdater : public UpdaterController {
public:
    bool canCheck() const override { return checkable; }
    bool installsAutomatically() const override { return automatic; }
    std::optional<QDateTime> lastChecked() const override { return last; }
    void checkForUpdates() override
    {
        ++checks;
        if (onCheck)
            onCheck();
    }

    void setCheckable(bool can)
    {
        checkable = can;
        emit canCheckChanged();
    }

    bool checkable = true;
    bool automatic = false;
    std::optional<QDateTime> last;
    int checks = 0;
    std::function<void()> onCheck;
};

} // namespace tandrel::test
