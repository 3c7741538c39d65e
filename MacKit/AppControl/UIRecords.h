#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"
#include "Platform/Accessibility.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace tandrel {

// One element of another app, shared by every snapshot and walk that holds it. Two handles are the
// same when they hold the same element.
class UIHandle {
public:
    UIHandle() = default;
    explicit UIHandle(AXElement raw)
        : m_raw(std::move(raw))
    {
    }

    const AXElement& raw() const { return m_raw; }
    bool operator==(const UIHandle& other) const { return m_raw == other.m_raw; }

private:
    AXElement m_raw;
};

// What the AI agent may ask of an element.
enum class UIAction { press, type, focus, select, scrollIntoView, increment, decrement, showMenu };
std::span<const WireName<UIAction>> wireNames(UIAction);
// The eight actions in their order, as the "Use one of" message lists them.
const std::array<UIAction, 8>& allUIActions();

// A running app as the backend found it; the pid tells one run of the app from the next.
struct UIApp {
    QString name;
    std::optional<QString> bundleId;
    qint32 pid = 0;

    bool operator==(const UIApp&) const = default;
};

struct UIWindowInfo {
    int index = 0; // 1-based, in the app's window order
    std::optional<QString> title;
    std::optional<bool> main; // true or absent, never false
    std::optional<bool> focused;

    bool operator==(const UIWindowInfo&) const = default;
    static UIWindowInfo fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// One element as the walk read it, before reading cuts or hides anything.
struct UINodeInfo {
    int depth = 0;
    QString role;
    std::optional<QString> subrole;
    std::optional<QString> title;
    std::optional<QString> label;
    std::optional<QString> value; // never read for a secure text field
    bool enabled = true;
    bool focused = false;
    QStringList actions;
    UIHandle handle;
    std::optional<QString> valueDescription;
    std::optional<QString> minValue;
    std::optional<QString> maxValue;
    std::optional<QStringList> choices;

    bool operator==(const UINodeInfo&) const = default;
};

struct UIWalk {
    std::optional<QString> window;
    std::optional<UIHandle> windowHandle;
    std::vector<UIWindowInfo> windows;
    std::vector<UINodeInfo> nodes;
    bool truncated = false;

    bool operator==(const UIWalk&) const = default;
};

// What an element reads like now, to recognise it before acting.
struct UIIdentity {
    QString role;
    std::optional<QString> title;
    std::optional<QString> label;

    bool operator==(const UIIdentity&) const = default;
};

// One element of a snapshot as the AI agent sees it.
struct UIElement {
    QString ref;
    int depth = 0;
    QString role;
    std::optional<QString> subrole;
    std::optional<QString> title;
    std::optional<QString> label;
    std::optional<QString> value;
    std::optional<bool> enabled; // false or absent
    std::optional<bool> focused; // true or absent
    std::optional<bool> secure; // true or absent
    std::optional<QStringList> actions;
    std::optional<QString> valueDescription;
    std::optional<QString> minValue;
    std::optional<QString> maxValue;
    std::optional<QStringList> choices;

    bool operator==(const UIElement&) const = default;
    static UIElement fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// The answer of a window read.
struct UISnapshot {
    QString snapshot;
    QString app;
    std::optional<QString> bundleId;
    std::optional<QString> window;
    std::optional<std::vector<UIWindowInfo>> windows;
    std::vector<UIElement> elements;
    std::optional<bool> truncated;
    QString note;

    bool operator==(const UISnapshot&) const = default;
    static UISnapshot fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// The answer of a window picture.
struct UIScreenshot {
    QString image; // the JPEG in standard Base64
    QString mimeType;
    int width = 0;
    int height = 0;
    QString app;
    std::optional<QString> window;

    bool operator==(const UIScreenshot&) const = default;
    static UIScreenshot fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// The answer of one act on an element.
struct UIActResult {
    bool done = true;
    QString ref;
    QString action;
    QString note;

    bool operator==(const UIActResult&) const = default;
    static UIActResult fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
