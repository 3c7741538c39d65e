#pragma once

#include "DeviceBridge/Services/AppleService.h"
#include "Tandrel/Settings/MacSettings.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace tandrel {

// What every capability switch of the windows does when flipped: store the position through the
// settings (which ask for the person's confirmation where the switch needs it and log the change)
// and, only when it was stored, let the model announce the Mac's abilities again. A refusal is an
// answer, not an error: a declined confirmation leaves nothing behind, a store failure was logged by
// the settings; the outcome goes back to a caller that shows it. Each flip is its own task carrying
// its own position; it reaches only the model, which outlives every window, so a pane closed
// meanwhile is never touched.
//
// `Model` gives settings(), log() and switchesChanged(): the app's model, or a test's stand-in.
template <typename Model>
QCoro::Task<SwitchChange> applySwitch(QPointer<Model> model, MacSettings::Switch which, bool on)
{
    if (!model)
        co_return SwitchChange::refused(SwitchChange::Case::abandoned, QString());
    auto storing = model->settings().set(which, on, model->log());
    const SwitchChange change = co_await std::move(storing);
    if (change && model)
        model->switchesChanged();
    co_return change;
}

// The same for an Apple service's switch, which the settings store through their service call: it
// asks macOS for access to the service's data first where the service needs it.
template <typename Model>
QCoro::Task<void> applyServiceSwitch(QPointer<Model> model, AppleService service, bool on)
{
    if (!model)
        co_return;
    auto storing = model->settings().setService(service, on, model->log());
    const bool stored = bool(co_await std::move(storing));
    if (stored && model)
        model->switchesChanged();
}

} // namespace tandrel
