/*
 * Stores a switch flip through the settings, waits for the outcome and has the model announce it
 * only when something changed.
 */
#include "Tandrel/Panes/ServiceSwitch.h"

#include "Tandrel/App/AppModel.h"

namespace tandrel {

QCoro::Task<void> applyServiceSwitch(QPointer<AppModel> model, AppleService service, bool on)
{
    if (!model)
        co_return;
    QCoro::Task<SwitchChange> setting = model->settings().setService(service, on, model->log());
    const SwitchChange change = co_await std::move(setting);
    // The model may have been deleted during the wait, so the pointer is tested again before it is
    // used.
    if (change && model)
        model->switchesChanged();
}

QCoro::Task<void> applySettingSwitch(QPointer<AppModel> model, MacSettings::Switch which, bool on)
{
    if (!model)
        co_return;
    QCoro::Task<SwitchChange> setting = model->settings().set(which, on, model->log());
    const SwitchChange change = co_await std::move(setting);
    if (change && model)
        model->switchesChanged();
}

} // namespace tandrel
