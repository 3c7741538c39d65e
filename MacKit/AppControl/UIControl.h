#pragma once

#include "MacKit/AppControl/UIBackend.h"
#include "MacKit/AppControl/UIGuard.h"
#include "MacKit/AppControl/UISnapshotStore.h"
#include "MacKit/AppControl/UISteps.h"
#include "MacKit/AppControl/WindowCapturer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

// App control for the executor: resolve an app, read a window, act on an element after re-checking
// it against the live screen, take a window picture, run a multi-step session. Failures are
// ActionErrors with the sentence for the AI agent; nothing is done to an app before the last check.
class UIControl {
public:
    // Waits the given number of seconds.
    using Sleep = std::function<QCoro::Task<void>(double seconds)>;
    using Clock = std::function<double()>; // seconds
    // Whether the person stopped or paused agent control since the session began.
    using Stopped = std::function<bool()>;

    static constexpr int maxNodes = 400;
    static constexpr int maxDepth = 40;
    static constexpr qsizetype maxShotBytes = 360000;
    static constexpr int maxShotSide = 1600;

    // Without a capturer every picture is refused as if Screen Recording were not allowed.
    UIControl(std::shared_ptr<UIBackend> backend, std::shared_ptr<WindowCapturer> capturer,
        std::shared_ptr<UISnapshotStore> snapshots);

    UIBackend& backend() const { return *m_backend; }
    // None when this control takes no pictures.
    WindowCapturer* capturer() const { return m_capturer.get(); }
    UISnapshotStore& snapshots() const { return *m_snapshots; }

    // The running app the agent named, once trust, the app and the guard allow it.
    QCoro::Task<UIApp> resolve(QString app, UIGuard guard) const;
    QCoro::Task<UISnapshot> read(QString app, std::optional<QString> window, UIGuard guard) const;
    // `mustAsk` false (an act on an always-allow entry) turns on the risky-word re-check.
    QCoro::Task<UIActResult> act(QString app, QString snapshot, QString ref, UIAction action,
        std::optional<QString> text, UIGuard guard, std::optional<bool> mustAsk, Sleep sleep) const;
    QCoro::Task<UIScreenshot> screenshot(QString app, UIGuard guard) const;
    // Runs approved steps one after another, each matched afresh; throws only when the first resolve
    // fails. `stopped` is asked before each step, at every poll of a wait and right before each act.
    QCoro::Task<UIStepsResult> runSteps(QString app, std::optional<QString> window, std::vector<UIStep> steps,
        UIGuard guard, Clock now, Sleep sleep, Stopped stopped) const;

    // The live element still is the control that was read: the same role, title and label, blanks
    // and line breaks at the ends aside.
    static bool isSameControl(const QString& role, const std::vector<std::optional<QString>>& texts, const UIIdentity& live);

private:
    std::shared_ptr<UIBackend> m_backend;
    std::shared_ptr<WindowCapturer> m_capturer;
    std::shared_ptr<UISnapshotStore> m_snapshots;
};

} // namespace tandrel
