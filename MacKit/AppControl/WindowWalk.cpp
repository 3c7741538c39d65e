/*
 * Reads one window of an app through the Accessibility interface into a flat list of nodes. walk
 * asks the application for its windows, lets chooseWindow pick one, then visits that window and
 * the open menus with its own stack and calls read on each element it takes. read collects one
 * node's attributes and leaves the choices of groups and pop-ups to choicesOf. Each node carries
 * its depth, so the tree can be followed from the order of the list, and a handle to its element.
 */
#include "MacKit/AppControl/WindowWalk.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/AXBackend.h"
#include "MacKit/AppControl/UIGuard.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::WindowWalk {

namespace {

constexpr double messagingTimeout = 2;
constexpr qsizetype maxChoices = 40;

AXElement chooseWindow(Accessibility& ax, const UIApp& app, const std::optional<QString>& argument,
    const std::vector<AXElement>& windows, const AXElement& focused, const AXElement& main)
{
    const QString text = UIGuard::trimBlanks(argument.value_or(QString()));
    // A blank argument means the window in use: the focused one, else the main one, else the first
    // listed.
    if (text.isEmpty()) {
        if (focused)
            return focused;
        if (main)
            return main;
        if (!windows.empty())
            return windows.front();
        throw ActionError(app.name + u" has no open window to read."_s);
    }
    static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        // A number outside the list, or one too large for qlonglong, falls through to the titles,
        // so a window called “2024” can still be named.
        if (ok && n >= 1 && n <= qlonglong(windows.size()))
            return windows[std::size_t(n - 1)];
    }
    for (const AXElement& window : windows) {
        const std::optional<QString> title = AXBackend::axString(ax, window, u"AXTitle"_s);
        if (title && title->compare(text, Qt::CaseInsensitive) == 0)
            return window;
    }
    QStringList names;
    // These numbers are the ones accepted above, so the agent can answer with one of them.
    for (std::size_t i = 0; i < windows.size(); ++i)
        names.append(QString::number(i + 1) + u". "_s + AXBackend::axString(ax, windows[i], u"AXTitle"_s).value_or(u"untitled"_s));
    throw ActionError(app.name + u" has no window called “"_s + text + u"”. Its windows: "_s
        + (names.isEmpty() ? u"none"_s : names.join(u"; "_s)) + u"."_s);
}

std::optional<QStringList> choicesOf(Accessibility& ax, const AXElement& element, const QString& role)
{
    const Accessibility::Answer allowed = ax.copyAttribute(element, u"AXAllowedValues"_s);
    const auto* values = allowed.error == Accessibility::success ? std::get_if<std::vector<AXValue>>(&allowed.value.value) : nullptr;
    if (values && !values->empty()) {
        QStringList choices;
        // The limit counts values looked at, not choices found: entries that are neither text nor
        // number use up a place.
        for (std::size_t i = 0; i < values->size() && i < std::size_t(maxChoices); ++i) {
            if (const auto* text = std::get_if<QString>(&(*values)[i].value))
                choices.append(*text);
            else if (const auto* number = std::get_if<AXNumber>(&(*values)[i].value))
                choices.append(AXBackend::numberText(*number));
        }
        return choices;
    }

    std::vector<AXElement> items;
    if (role == u"AXRadioGroup" || role == u"AXTabGroup") {
        items = AXBackend::axElements(ax, element, u"AXChildren"_s);
    } else if (role == u"AXPopUpButton" || role == u"AXComboBox" || role == u"AXMenuButton") {
        // A pop-up's choices sit in its menu or list, opened one level only.
        for (const AXElement& child : AXBackend::axElements(ax, element, u"AXChildren"_s)) {
            const std::optional<QString> childRole = AXBackend::axString(ax, child, u"AXRole"_s);
            if (childRole == u"AXMenu" || childRole == u"AXList") {
                const std::vector<AXElement> inner = AXBackend::axElements(ax, child, u"AXChildren"_s);
                items.insert(items.end(), inner.begin(), inner.end());
            } else {
                items.push_back(child);
            }
        }
    } else {
        return std::nullopt;
    }
    QStringList choices;
    // An item can take three lookups in the app, so the limit also bounds the work spent on long
    // lists.
    for (std::size_t i = 0; i < items.size() && i < std::size_t(maxChoices); ++i) {
        std::optional<QString> text = AXBackend::axString(ax, items[i], u"AXTitle"_s);
        if (!text)
            text = AXBackend::axString(ax, items[i], u"AXDescription"_s);
        if (!text)
            text = AXBackend::axValueText(ax, items[i]);
        if (text)
            choices.append(*text);
    }
    return choices.isEmpty() ? std::nullopt : std::optional(choices);
}

} // namespace

UINodeInfo read(Accessibility& ax, const AXElement& element, int depth)
{
    UINodeInfo node;
    node.depth = depth;
    node.role = AXBackend::axString(ax, element, u"AXRole"_s).value_or(u"AXUnknown"_s);
    node.subrole = AXBackend::axString(ax, element, u"AXSubrole"_s);
    // Decided before the value is requested: for a secure element read does not ask for value,
    // range or choices at all, so there is nothing to remove later.
    const bool secure = UIGuard::isSecure(node.role, node.subrole);
    node.title = AXBackend::axString(ax, element, u"AXTitle"_s);
    node.label = AXBackend::axString(ax, element, u"AXDescription"_s);
    // The help text stands in only when there is no description.
    if (!node.label)
        node.label = AXBackend::axString(ax, element, u"AXHelp"_s);
    if (!secure)
        node.value = AXBackend::axValueText(ax, element);
    // An element that does not report the attribute counts as enabled; otherwise UISteps::match
    // would skip it.
    node.enabled = AXBackend::axBool(ax, element, u"AXEnabled"_s).value_or(true);
    node.focused = AXBackend::axBool(ax, element, u"AXFocused"_s).value_or(false);
    // If the names can't be read, the node stays in the walk with no actions.
    if (const Accessibility::ActionNames names = ax.actionNames(element); names.error == Accessibility::success)
        node.actions = names.names;
    node.handle = UIHandle(element);
    if (!secure) {
        node.valueDescription = AXBackend::axString(ax, element, u"AXValueDescription"_s);
        node.minValue = AXBackend::axNumberText(ax, element, u"AXMinValue"_s);
        node.maxValue = AXBackend::axNumberText(ax, element, u"AXMaxValue"_s);
        node.choices = choicesOf(ax, element, node.role);
    }
    return node;
}

UIWalk walk(Accessibility& ax, const UIApp& app, const std::optional<QString>& window, int maxNodes, int maxDepth)
{
    const AXElement application = ax.application(app.pid);
    ax.setMessagingTimeout(application, messagingTimeout);
    const std::vector<AXElement> windows = AXBackend::axElements(ax, application, u"AXWindows"_s);
    const AXElement focused = AXBackend::axElement(ax, application, u"AXFocusedWindow"_s);
    const AXElement main = AXBackend::axElement(ax, application, u"AXMainWindow"_s);

    UIWalk result;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        UIWindowInfo info;
        info.index = int(i + 1);
        info.title = AXBackend::axString(ax, windows[i], u"AXTitle"_s);
        // The app may report no main or focused window, so each is tested before it is compared.
        if (main && windows[i] == main)
            info.main = true;
        if (focused && windows[i] == focused)
            info.focused = true;
        result.windows.push_back(std::move(info));
    }
    const AXElement chosen = chooseWindow(ax, app, window, windows, focused, main);

    // The window's subtree first, then each open menu's, depth first without recursion.
    std::vector<std::pair<AXElement, int>> stack;
    std::vector<AXElement> menus;
    // An open menu can hang from the application and not from the window, so a walk of the window
    // alone would miss it. The menu bar has another role, AXMenuBar, and is not taken.
    for (const AXElement& child : AXBackend::axElements(ax, application, u"AXChildren"_s)) {
        if (AXBackend::axString(ax, child, u"AXRole"_s) == u"AXMenu")
            menus.push_back(child);
    }
    // The stack is last in, first out: with menus A and B it holds B, A, window, so the window is
    // read first, then A, then B. Each starts at depth 0.
    for (auto menu = menus.rbegin(); menu != menus.rend(); ++menu)
        stack.emplace_back(*menu, 0);
    stack.emplace_back(chosen, 0);
    while (!stack.empty()) {
        auto [element, depth] = std::move(stack.back());
        stack.pop_back();
        // Tested before reading, so the list never grows beyond maxNodes, and a walk that ends
        // exactly at the limit with nothing waiting is not marked here.
        if (int(result.nodes.size()) >= maxNodes) {
            result.truncated = true;
            break;
        }
        result.nodes.push_back(read(ax, element, depth));
        // Depths 0 to maxDepth are read. At the limit the children are not fetched, so truncated
        // then means that more may lie below.
        if (depth < maxDepth) {
            const std::vector<AXElement> children = AXBackend::axElements(ax, element, u"AXChildren"_s);
            // Pushed in reverse so that the first child is popped, and its whole subtree read,
            // before the second.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.emplace_back(*child, depth + 1);
        } else {
            result.truncated = true;
        }
    }
    result.window = AXBackend::axString(ax, chosen, u"AXTitle"_s);
    result.windowHandle = UIHandle(chosen);
    return result;
}

} // namespace tandrel::WindowWalk
