#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <variant>
#include <vector>

namespace tandrel {

// An element of another app's interface as Accessibility hands it out. It is opaque to everyone but
// the platform, and two elements are the same element only when they are the same object.
class AXObject {
public:
    virtual ~AXObject();
};
using AXElement = std::shared_ptr<const AXObject>;

// A number object: a number, or a boolean, which the platform keeps as a number too.
struct AXNumber {
    double value = 0;
    bool isBoolean = false;

    bool operator==(const AXNumber&) const = default;
};

// An attribute's value: none, a text, a number object, a point, a size, an element, a list of values,
// or a value of a type none of these names.
struct AXOther {
    bool operator==(const AXOther&) const = default;
};
struct AXValue {
    std::variant<std::monostate, QString, AXNumber, QPointF, QSizeF, AXElement, std::vector<AXValue>, AXOther> value;

    bool operator==(const AXValue&) const = default;
};

// The platform's Accessibility: attributes read and written, actions, the element at a point, and
// the person's input idle time. Every call may come from any thread; answers are the platform's
// error numbers (0 for success).
class Accessibility {
public:
    static constexpr int success = 0;
    static constexpr int failure = -25200;
    static constexpr int invalidElement = -25202;
    static constexpr int attributeUnsupported = -25205;
    static constexpr int actionUnsupported = -25206;
    static constexpr int noValue = -25212;

    struct Answer {
        int error = success;
        AXValue value;
    };
    struct ActionNames {
        int error = success;
        QStringList names;
    };

    virtual ~Accessibility();

    // The application element of a process.
    virtual AXElement application(qint64 pid) = 0;
    virtual Answer copyAttribute(const AXElement& element, const QString& attribute) = 0;
    virtual int setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) = 0;
    virtual ActionNames actionNames(const AXElement& element) = 0;
    virtual int performAction(const AXElement& element, const QString& action) = 0;
    // The element of the application drawn at a screen point (in points); null when none is.
    virtual AXElement elementAtPoint(const AXElement& application, QPointF point) = 0;
    // How long a call on this element (an application's: on any of its elements) may wait for the app.
    virtual void setMessagingTimeout(const AXElement& element, double seconds) = 0;
    // Seconds since the person's last input event of any kind.
    virtual double inputIdleSeconds() = 0;
};

} // namespace tandrel
