#pragma once

#include "MacKit/SafariAutoFill/SafariSheetPressing.h"
#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

#include <functional>
#include <memory>

namespace tandrel {

// Safari's AutoFill sheets over Accessibility. It keeps nothing between calls; every Accessibility
// call runs on a worker, since Safari may keep one waiting for its time-out.
class AXSafariSheets : public SafariSheetPressing {
public:
    using Sleep = std::function<QCoro::Task<void>(double seconds)>;
    using Clock = std::function<double()>; // seconds

    static const QString safariBundleId;
    static const QString panelBundleId;

    // The pauses let a menu open; tests pass a sleep that does not wait and a clock they move.
    AXSafariSheets(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace, Sleep sleep = realSleep,
        Clock now = realClock);

    static QCoro::Task<void> realSleep(double seconds);
    static double realClock();

    bool isTrusted() const override;
    QCoro::Task<QString> pressInPage(ScreenPoint at, QString origin, SafariPressTarget target) override;
    QCoro::Task<bool> pressAutoFillItem(QString identifier) override;
    QCoro::Task<bool> sheetShown(SafariAutoFillKind kind, double within) override;

private:
    // The pid of the first running app with the bundle identifier.
    std::optional<qint64> runningPid(const QString& bundleId) const;
    // Safari's application element, with its messaging time-out set; throws when Safari isn't open.
    AXElement safari() const;
    QCoro::Task<bool> probe(SafariAutoFillKind kind);

    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    Sleep m_sleep;
    Clock m_now;
};

} // namespace tandrel
