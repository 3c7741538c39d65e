#pragma once

#include "MacKit/AppControl/UIBackend.h"
#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

#include <memory>

namespace tandrel {

// App control over the platform's Accessibility and workspace. It keeps nothing between calls; the
// Accessibility calls run on a worker, since the platform's may wait on the app for seconds.
class AXBackend : public UIBackend {
public:
    AXBackend(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace);

    bool isTrusted() const override;
    // Asks macOS to trust this process, which shows its Accessibility prompt when it does not yet;
    // returns at once, and the answer is read later through isTrusted.
    void requestTrust();
    QCoro::Task<UIApp> findApp(QString nameOrBundleId) override;
    QCoro::Task<Walked> walk(UIApp app, int maxNodes, int maxDepth) override;
    QCoro::Task<UIWalk> walkWindow(UIApp app, std::optional<QString> window, int maxNodes, int maxDepth) override;
    QCoro::Task<void> perform(UIAction action, UIHandle element, std::optional<QString> text) override;
    QCoro::Task<bool> stillSafe(UIHandle element) override;
    QCoro::Task<std::array<std::optional<QString>, 3>> liveTexts(UIHandle element) override;
    QCoro::Task<std::optional<UIApp>> frontmostApp() override;
    QCoro::Task<std::optional<UIIdentity>> liveIdentity(UIHandle element) override;
    QCoro::Task<bool> isInWindow(UIHandle element, UIHandle window) override;
    QCoro::Task<std::optional<double>> inputIdleSeconds() override;

    // The attribute readers of every Accessibility reading here: an error, a missing value or a value
    // of another type gives the absent result.
    // The items of a list that are elements; empty otherwise.
    static std::vector<AXElement> axElements(Accessibility& ax, const AXElement& element, const QString& attribute);
    static AXElement axElement(Accessibility& ax, const AXElement& element, const QString& attribute);
    // A text; an empty one counts as none.
    static std::optional<QString> axString(Accessibility& ax, const AXElement& element, const QString& attribute);
    // A number object as true or false.
    static std::optional<bool> axBool(Accessibility& ax, const AXElement& element, const QString& attribute);
    // "AXValue": a non-empty text as it is, a number object in decimal.
    static std::optional<QString> axValueText(Accessibility& ax, const AXElement& element);
    // A number object in decimal (bounds such as "AXMinValue").
    static std::optional<QString> axNumberText(Accessibility& ax, const AXElement& element, const QString& attribute);
    // A number object's decimal form: the shortest that reads back the same, a boolean as 1 or 0.
    static QString numberText(const AXNumber& number);

private:
    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
};

} // namespace tandrel
