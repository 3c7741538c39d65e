#pragma once

#include "Platform/Accessibility.h"

#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tandrel {

// Why the simulated desktop does not read, as a phrase that follows "is not used: ".
struct DesktopFault : std::runtime_error {
    explicit DesktopFault(const QString& reason);
};

// One element of an app on the simulated desktop, as desktop.json describes it:
//
//   {"AXRole": "AXButton", "AXTitle": "Send", "AXPosition": [10, 20], "AXSize": [80, 24],
//    "AXChildren": [...], "actions": ["AXPress"], "id": "send", "errors": {"AXPress": -25200},
//    "on": {"AXPress": [{"set": "label", "attributes": {"AXValue": "Sent"}}]}, "menu": {...}}
//
// Its "AX…" keys are attributes, read back as given; "AXParent", "AXWindow" and the application's
// attributes are derived by the desktop. It changes only under the desktop's lock.
class DesktopElement : public AXObject, public std::enable_shared_from_this<DesktopElement> {
public:
    // Where the element sits, which decides its derived attributes.
    enum class Place { application, window, openMenu, menuBar, menu, inside };

    // What an action or a set attribute does next, in order; "self" names the element acted on.
    struct Effect {
        enum class Kind { set, remove, add, launch, quit, frontmost };
        Kind kind = Kind::set;
        QString target; // the id of set, remove and add
        std::map<QString, AXValue> attributes; // set
        QJsonObject description; // add: the element; launch: the app
        std::optional<qint64> pid; // quit, frontmost (none: no app in front)
    };

    DesktopElement(Place place, qint64 pid);

    // Reads an element and its subtree; `where` names it in a fault.
    static std::shared_ptr<DesktopElement> read(const QJsonObject& object, Place place, qint64 pid, const QString& where);
    // An attribute value as desktop.json gives it.
    static AXValue valueOf(const QJsonValue& value, const QString& attribute, const QString& where);

    Place place;
    qint64 pid;
    std::map<QString, AXValue> attributes;
    std::vector<std::shared_ptr<DesktopElement>> children;
    std::weak_ptr<DesktopElement> parent;
    QStringList actions;
    QString id;
    std::map<QString, int> errors;
    std::map<QString, std::vector<Effect>> on;
    std::shared_ptr<DesktopElement> menu; // what "AXShowMenu" opens
    bool dead = false;
    std::optional<double> messagingTimeout;

    // How a window shows on screen: "layer" (0), "onScreen" (true), "active" (false) and "picture",
    // "plain" (a flat colour with each element's frame outlined) or "noise" (seeded random pixels).
    struct OnScreen {
        int layer = 0;
        bool shown = true;
        bool active = false;
        bool noise = false;
    };
    OnScreen onScreen;

    // A given attribute, or none.
    const AXValue* attribute(const QString& name) const;
    std::optional<QString> text(const QString& name) const;
    std::optional<double> number(const QString& name) const;

    // The element and its subtree are gone: every later call on them answers invalidElement.
    void kill();
    // The first live element of this subtree (its menus included) with the id, depth first.
    std::shared_ptr<DesktopElement> find(const QString& wanted);
    // The deepest element of this subtree whose frame holds the point, later siblings first.
    std::shared_ptr<DesktopElement> at(QPointF point);
    // Calls visit on every element of the subtree, its menus included.
    template <class Visit>
    void forEach(Visit&& visit);
    // The element's frame from "AXPosition" and "AXSize"; none without both.
    std::optional<QRectF> frame() const;
    // Adopts a child as the last one.
    void append(std::shared_ptr<DesktopElement> child);
};

template <class Visit>
void DesktopElement::forEach(Visit&& visit)
{
    // An explicit stack: trees are as deep as a fixture likes.
    std::vector<DesktopElement*> stack { this };
    while (!stack.empty()) {
        DesktopElement* element = stack.back();
        stack.pop_back();
        visit(*element);
        if (element->menu)
            stack.push_back(element->menu.get());
        for (auto child = element->children.rbegin(); child != element->children.rend(); ++child)
            stack.push_back(child->get());
    }
}

} // namespace tandrel
