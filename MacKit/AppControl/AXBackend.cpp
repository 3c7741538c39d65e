/*
 * Connects the app control to the system: apps are looked up in the Workspace, their windows and
 * elements through Accessibility. Calls that read or change elements run on a worker, and the
 * coroutine resumes with their result. The worker's lambdas capture a shared pointer to
 * Accessibility and copies of the values, never `this`, so they don't depend on the backend's
 * lifetime. The static ax helpers are called inside those lambdas and turn each failed or oddly
 * typed answer into an empty result.
 */
#include "MacKit/AppControl/AXBackend.h"

#include "DeviceBridge/Async/Worker.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/UIGuard.h"
#include "MacKit/AppControl/WindowWalk.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// The name falls back to the bundle id and then to the caller's text. frontmostApp() passes an
// empty fallback, so there an app with neither has an empty name.
UIApp uiApp(const Workspace::App& app, const QString& fallbackName)
{
    return UIApp { app.name.value_or(app.bundleId.value_or(fallbackName)), app.bundleId, qint32(app.pid) };
}

// Compares whole texts without regard to case; part of a name doesn't match. Apps with the
// prohibited activation policy are passed over, even on an exact match.
std::optional<UIApp> matchingApp(const std::vector<Workspace::App>& running, const QString& wanted)
{
    const auto same = [&](const std::optional<QString>& text) { return text && text->compare(wanted, Qt::CaseInsensitive) == 0; };
    std::optional<UIApp> byName;
    for (const Workspace::App& app : running) {
        if (app.activationPolicy == Workspace::ActivationPolicy::prohibited)
            continue;
        // A bundle identifier anywhere in the list is a surer match than a name earlier in it.
        if (same(app.bundleId))
            return uiApp(app, wanted);
        // Only the first match by name is kept, so of two apps with the same name the earlier in
        // the list is returned, once the whole list has been searched for a bundle id.
        if (!byName && same(app.name))
            byName = uiApp(app, wanted);
    }
    return byName;
}

} // namespace

AXBackend::AXBackend(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
{
}

bool AXBackend::isTrusted() const
{
    return m_workspace->isTrusted();
}

void AXBackend::requestTrust()
{
    m_workspace->requestTrust();
}

QCoro::Task<UIApp> AXBackend::findApp(QString nameOrBundleId)
{
    // Trimmed once, so that the search, the fallback name and the error all use the same text; the
    // error quotes it cut to length.
    const QString wanted = UIGuard::trimBlanks(nameOrBundleId);
    if (const std::optional<UIApp> app = matchingApp(m_workspace->runningApps(), wanted))
        co_return *app;
    throw ActionError(u"“"_s + quotedInput(wanted) + u"” isn't running on this Mac. Use mac_list_apps to see what is open."_s);
}

QCoro::Task<std::optional<UIApp>> AXBackend::frontmostApp()
{
    const std::optional<qint64> front = m_workspace->frontmostPid();
    if (!front)
        co_return std::nullopt;
    // The pid and the list come from two separate reads. An app that quits in between is not in
    // the list, and the answer is none, as if nothing were in front.
    for (const Workspace::App& app : m_workspace->runningApps()) {
        if (app.pid == *front)
            co_return uiApp(app, QString());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<double>> AXBackend::inputIdleSeconds()
{
    co_return m_accessibility->inputIdleSeconds();
}

// The limits are passed on to WindowWalk unchanged; walk() calls this without a window and keeps
// only the window, nodes and truncated mark of the result.
QCoro::Task<UIWalk> AXBackend::walkWindow(UIApp app, std::optional<QString> window, int maxNodes, int maxDepth)
{
    QCoro::Task<UIWalk> walking = Async::onWorker([ax = m_accessibility, app, window, maxNodes, maxDepth] {
        return WindowWalk::walk(*ax, app, window, maxNodes, maxDepth);
    });
    co_return co_await std::move(walking);
}

QCoro::Task<UIBackend::Walked> AXBackend::walk(UIApp app, int maxNodes, int maxDepth)
{
    QCoro::Task<UIWalk> walking = walkWindow(std::move(app), std::nullopt, maxNodes, maxDepth);
    UIWalk walked = co_await std::move(walking);
    Walked result;
    result.window = std::move(walked.window);
    result.nodes = std::move(walked.nodes);
    result.truncated = walked.truncated;
    co_return result;
}

// The worker returns an Accessibility error number instead of throwing; it becomes an ActionError
// only after the await, with the action's wire name and the number in the sentence.
QCoro::Task<void> AXBackend::perform(UIAction action, UIHandle element, std::optional<QString> text)
{
    QCoro::Task<int> performing = Async::onWorker([ax = m_accessibility, action, raw = element.raw(), text] {
        const AXValue yes { AXNumber { 1, true } };
        const auto press = [&](const char16_t* name) { return ax->performAction(raw, QString::fromUtf16(name)); };
        switch (action) {
        case UIAction::press:
            return press(u"AXPress");
        case UIAction::type:
            // Focus first, as a person would; a field that refuses focus still takes the value.
            ax->setAttribute(raw, u"AXFocused"_s, yes);
            // Sets the element's value as a whole, so the text replaces what was there and isn't
            // added to it. Without a text the value is set to an empty string.
            return ax->setAttribute(raw, u"AXValue"_s, AXValue { text.value_or(QString()) });
        case UIAction::focus:
            return ax->setAttribute(raw, u"AXFocused"_s, yes);
        case UIAction::select:
            // Not every element takes AXPick; when it fails for whatever reason, setting
            // AXSelected is tried, and the error reported is that of the second attempt.
            if (press(u"AXPick") == Accessibility::success)
                return Accessibility::success;
            return ax->setAttribute(raw, u"AXSelected"_s, yes);
        case UIAction::scrollIntoView:
            return press(u"AXScrollToVisible");
        case UIAction::increment:
            return press(u"AXIncrement");
        case UIAction::decrement:
            return press(u"AXDecrement");
        case UIAction::showMenu:
            return press(u"AXShowMenu");
        }
        // Reached only by a value outside the enum. The switch has no default, so a compiler that
        // checks enum switches can point out a new action without a case.
        return Accessibility::failure;
    });
    const int error = co_await std::move(performing);
    if (error != Accessibility::success) {
        throw ActionError(u"The app didn't accept “"_s + toWire(action) + u"” on that element (Accessibility error "_s
            + QString::number(error) + u"). Read the app again and try another element."_s);
    }
}

// Reads role and subrole afresh from the element, not from an earlier walk. An element whose role
// can't be read, because it is gone for example, gives false.
QCoro::Task<bool> AXBackend::stillSafe(UIHandle element)
{
    QCoro::Task<bool> reading = Async::onWorker([ax = m_accessibility, raw = element.raw()] {
        const std::optional<QString> role = axString(*ax, raw, u"AXRole"_s);
        return role && !UIGuard::isSecure(*role, axString(*ax, raw, u"AXSubrole"_s));
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::array<std::optional<QString>, 3>> AXBackend::liveTexts(UIHandle element)
{
    QCoro::Task<std::array<std::optional<QString>, 3>> reading = Async::onWorker([ax = m_accessibility, raw = element.raw()] {
        // The order is title, description, help, and callers tell the texts apart by position
        // alone. A text that is empty or can't be read is absent.
        return std::array<std::optional<QString>, 3> { axString(*ax, raw, u"AXTitle"_s), axString(*ax, raw, u"AXDescription"_s),
            axString(*ax, raw, u"AXHelp"_s) };
    });
    co_return co_await std::move(reading);
}

// Without a role there is no identity at all; title and label may each be missing.
QCoro::Task<std::optional<UIIdentity>> AXBackend::liveIdentity(UIHandle element)
{
    QCoro::Task<std::optional<UIIdentity>> reading = Async::onWorker([ax = m_accessibility, raw = element.raw()] {
        const std::optional<QString> role = axString(*ax, raw, u"AXRole"_s);
        if (!role)
            return std::optional<UIIdentity>();
        std::optional<QString> label = axString(*ax, raw, u"AXDescription"_s);
        // axString() reports an empty description as absent, so the help text steps in for that
        // case too.
        if (!label)
            label = axString(*ax, raw, u"AXHelp"_s);
        return std::optional(UIIdentity { *role, axString(*ax, raw, u"AXTitle"_s), label });
    });
    co_return co_await std::move(reading);
}

QCoro::Task<bool> AXBackend::isInWindow(UIHandle element, UIHandle window)
{
    QCoro::Task<bool> reading = Async::onWorker([ax = m_accessibility, raw = element.raw(), windowRaw = window.raw()] {
        if (raw == windowRaw)
            return true;
        // An element that names its window is decided here: a different window means false, and
        // the chain of parents isn't looked at.
        if (const AXElement own = axElement(*ax, raw, u"AXWindow"_s))
            return own == windowRaw;
        // No window: the items of an open menu (a context menu, an opened pop-up list) count as the
        // window's, within 40 elements of the chain.
        AXElement current = raw;
        // Starts with the element itself, so a menu counts as well as its items. A menu found as
        // the 40th element, 39 parents up, still counts; one further up doesn't. The limit also
        // ends a chain that loops back on itself.
        for (int looked = 0; current && looked < 40; ++looked) {
            if (axString(*ax, current, u"AXRole"_s) == u"AXMenu")
                return true;
            current = axElement(*ax, current, u"AXParent"_s);
        }
        return false;
    });
    co_return co_await std::move(reading);
}

// An error and an attribute that isn't a list both give an empty list. Entries that are null or
// not elements are left out, so positions may differ from those in the system's list.
std::vector<AXElement> AXBackend::axElements(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    std::vector<AXElement> elements;
    if (answer.error != Accessibility::success)
        return elements;
    if (const auto* items = std::get_if<std::vector<AXValue>>(&answer.value.value)) {
        for (const AXValue& item : *items) {
            if (const auto* found = std::get_if<AXElement>(&item.value); found && *found)
                elements.push_back(*found);
        }
    }
    return elements;
}

// Null stands for a failed read and for a value that isn't an element; callers must test before
// they use it.
AXElement AXBackend::axElement(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    const auto* found = answer.error == Accessibility::success ? std::get_if<AXElement>(&answer.value.value) : nullptr;
    return found ? *found : nullptr;
}

// Empty text counts as absent, which lets callers go on to the next attribute without a test of
// their own.
std::optional<QString> AXBackend::axString(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    const auto* text = answer.error == Accessibility::success ? std::get_if<QString>(&answer.value.value) : nullptr;
    return text && !text->isEmpty() ? std::optional(*text) : std::nullopt;
}

// Accepts any number, not only one marked as boolean: 0 is false, everything else true. Text is
// not interpreted and gives none.
std::optional<bool> AXBackend::axBool(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    const auto* number = answer.error == Accessibility::success ? std::get_if<AXNumber>(&answer.value.value) : nullptr;
    return number ? std::optional(number->value != 0) : std::nullopt;
}

// Handles the two kinds of value that read as text, strings and numbers; other kinds give none, as
// does an empty string.
std::optional<QString> AXBackend::axValueText(Accessibility& ax, const AXElement& element)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, u"AXValue"_s);
    if (answer.error != Accessibility::success)
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&answer.value.value))
        return text->isEmpty() ? std::nullopt : std::optional(*text);
    if (const auto* number = std::get_if<AXNumber>(&answer.value.value))
        return numberText(*number);
    return std::nullopt;
}

std::optional<QString> AXBackend::axNumberText(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    const auto* number = answer.error == Accessibility::success ? std::get_if<AXNumber>(&answer.value.value) : nullptr;
    return number ? std::optional(numberText(*number)) : std::nullopt;
}

// A boolean is written as 1 or 0. Other numbers get the fewest digits that read back to the same
// value, so 3.0 becomes “3” and 0.5 stays “0.5”.
QString AXBackend::numberText(const AXNumber& number)
{
    if (number.isBoolean)
        return number.value != 0 ? u"1"_s : u"0"_s;
    return QString::number(number.value, 'g', QLocale::FloatingPointShortest);
}

} // namespace tandrel
