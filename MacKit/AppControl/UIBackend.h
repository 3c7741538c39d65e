#pragma once

#include "MacKit/AppControl/UIRecords.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tandrel {

// The contract through which app control reaches Accessibility. Failures are ActionErrors with the
// sentence for the AI agent; the readers of live state never fail, they answer absent values.
class UIBackend {
public:
    // A walk without its window handle and window list.
    struct Walked {
        std::optional<QString> window;
        std::vector<UINodeInfo> nodes;
        bool truncated = false;
    };

    virtual ~UIBackend();

    virtual bool isTrusted() const = 0;
    virtual QCoro::Task<UIApp> findApp(QString nameOrBundleId) = 0;
    virtual QCoro::Task<Walked> walk(UIApp app, int maxNodes, int maxDepth) = 0;
    virtual QCoro::Task<void> perform(UIAction action, UIHandle element, std::optional<QString> text) = 0;
    // The element can still be read and is no secure field.
    virtual QCoro::Task<bool> stillSafe(UIHandle element) = 0;
    // "AXTitle", "AXDescription" and "AXHelp", each none when absent.
    virtual QCoro::Task<std::array<std::optional<QString>, 3>> liveTexts(UIHandle element) = 0;

    // The defaults below are for backends that cannot tell: no front app, the walk without a chosen
    // window, no identity (the check is skipped), always in the window, no idle time.
    virtual QCoro::Task<std::optional<UIApp>> frontmostApp();
    virtual QCoro::Task<UIWalk> walkWindow(UIApp app, std::optional<QString> window, int maxNodes, int maxDepth);
    virtual QCoro::Task<std::optional<UIIdentity>> liveIdentity(UIHandle element);
    virtual QCoro::Task<bool> isInWindow(UIHandle element, UIHandle window);
    virtual QCoro::Task<std::optional<double>> inputIdleSeconds();
};

} // namespace tandrel
