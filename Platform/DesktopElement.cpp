/*
 * Builds the element tree of the simulated desktop from JSON and answers lookups on it. read()
 * walks an object key by key, recursing for children and menus, while small checked converters
 * turn each JSON value into its typed form or throw a DesktopFault naming the place. Effects are
 * parsed and stored here but not carried out. The lookups then work on the finished tree: find()
 * and kill() go through forEach(), which includes menus, while at() follows children alone.
 */
#include "Platform/DesktopElement.h"

#include <QJsonArray>
#include <QRectF>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Reserved as an effect's target for the element acted on, so read() refuses it as an id.
const QString self = QStringLiteral("self");

QString quoted(const QString& key)
{
    return QStringLiteral("“%1”").arg(key);
}

QString textOf(const QJsonValue& value, const QString& what)
{
    if (!value.isString())
        throw DesktopFault(what + QStringLiteral(" is not a text"));
    return value.toString();
}

QJsonObject objectOf(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw DesktopFault(what + QStringLiteral(" is not an object"));
    return value.toObject();
}

QJsonArray listOf(const QJsonValue& value, const QString& what)
{
    if (!value.isArray())
        throw DesktopFault(what + QStringLiteral(" is not a list"));
    return value.toArray();
}

qint64 wholeOf(const QJsonValue& value, const QString& what)
{
    // The fallback 0.5 is not whole, so a non-number fails the floor test as well as isDouble().
    // The bound lies just below 2^53, where a double still holds each whole number exactly, and it
    // keeps the cast to qint64 in range. 12 passes; 2.5 fails because its floor is 2.
    const double number = value.toDouble(0.5);
    if (!value.isDouble() || std::floor(number) != number || std::fabs(number) > 9.0e15)
        throw DesktopFault(what + QStringLiteral(" is not a whole number"));
    return qint64(number);
}

std::map<QString, AXValue> attributesOf(const QJsonObject& object, const QString& where)
{
    std::map<QString, AXValue> attributes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Children have to be elements with parent links, made by read() and append(); as a plain
        // attribute value they would lose both.
        if (it.key() == u"AXChildren")
            throw DesktopFault(QStringLiteral("“AXChildren” of %1 cannot be set").arg(where));
        // A null gives no entry in the map. Passing it to valueOf() would throw.
        if (!it.value().isNull())
            attributes[it.key()] = DesktopElement::valueOf(it.value(), it.key(), where);
    }
    return attributes;
}

std::vector<DesktopElement::Effect> effectsOf(const QJsonValue& value, const QString& where)
{
    using Kind = DesktopElement::Effect::Kind;
    std::vector<DesktopElement::Effect> effects;
    const QJsonArray list = listOf(value, where);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString what = QStringLiteral("effect %1 of %2").arg(i + 1).arg(where);
        const QJsonObject object = objectOf(list[i], what);
        DesktopElement::Effect effect;
        // The first key that matches in this chain decides the kind, so an object with both "set"
        // and "remove" is a set. A missing companion key, such as "attributes" here, reads as
        // undefined and fails objectOf().
        if (object.contains(u"set")) {
            effect.kind = Kind::set;
            effect.target = textOf(object[u"set"], quoted(u"set"_s) + QStringLiteral(" of ") + what);
            effect.attributes = attributesOf(objectOf(object[u"attributes"], quoted(u"attributes"_s) + QStringLiteral(" of ") + what), what);
        } else if (object.contains(u"remove")) {
            effect.kind = Kind::remove;
            effect.target = textOf(object[u"remove"], quoted(u"remove"_s) + QStringLiteral(" of ") + what);
        } else if (object.contains(u"add")) {
            effect.kind = Kind::add;
            effect.target = textOf(object[u"add"], quoted(u"add"_s) + QStringLiteral(" of ") + what);
            effect.description = objectOf(object[u"element"], quoted(u"element"_s) + QStringLiteral(" of ") + what);
            // Read now, so that a fault shows when the file is read rather than when someone acts.
            DesktopElement::read(effect.description, DesktopElement::Place::inside, 0, what);
        } else if (object.contains(u"launch")) {
            effect.kind = Kind::launch;
            // The app's description is checked for being an object and no further.
            effect.description = objectOf(object[u"launch"], quoted(u"launch"_s) + QStringLiteral(" of ") + what);
        } else if (object.contains(u"quit")) {
            effect.kind = Kind::quit;
            effect.pid = wholeOf(object[u"quit"], quoted(u"quit"_s) + QStringLiteral(" of ") + what);
        } else if (object.contains(u"frontmost")) {
            effect.kind = Kind::frontmost;
            // A null leaves pid empty, which stands for no app in front; leaving the key out
            // altogether is a different thing and ends in the fault below.
            if (!object[u"frontmost"].isNull())
                effect.pid = wholeOf(object[u"frontmost"], quoted(u"frontmost"_s) + QStringLiteral(" of ") + what);
        } else {
            throw DesktopFault(what + QStringLiteral(" is none of set, remove, add, launch, quit and frontmost"));
        }
        effects.push_back(std::move(effect));
    }
    return effects;
}

QString defaultRole(DesktopElement::Place place)
{
    switch (place) {
    case DesktopElement::Place::window:
        return QStringLiteral("AXWindow");
    case DesktopElement::Place::openMenu:
    case DesktopElement::Place::menu:
        return QStringLiteral("AXMenu");
    case DesktopElement::Place::menuBar:
        return QStringLiteral("AXMenuBar");
    case DesktopElement::Place::application:
        return QStringLiteral("AXApplication");
    // There is no default role for an inner element; read() does not ask for one.
    case DesktopElement::Place::inside:
        break;
    }
    return {};
}

} // namespace

// The text becomes UTF-8, so the curly quotes in a reason survive in what() and have to be decoded
// as UTF-8.
DesktopFault::DesktopFault(const QString& reason)
    : std::runtime_error(reason.toStdString())
{
}

DesktopElement::DesktopElement(Place place, qint64 pid)
    : place(place)
    , pid(pid)
{
}

// The attribute's name picks the type for a position or size; for the others the JSON type does.
// [10, 20] is a QPointF under "AXPosition", a QSizeF under "AXSize" and a list of two numbers
// under another name.
AXValue DesktopElement::valueOf(const QJsonValue& value, const QString& attribute, const QString& where)
{
    const QString what = quoted(attribute) + QStringLiteral(" of ") + where;
    if (attribute == u"AXPosition" || attribute == u"AXSize") {
        const QJsonArray pair = listOf(value, what);
        if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            throw DesktopFault(what + QStringLiteral(" is not two numbers"));
        if (attribute == u"AXPosition")
            return { QPointF(pair[0].toDouble(), pair[1].toDouble()) };
        return { QSizeF(pair[0].toDouble(), pair[1].toDouble()) };
    }
    switch (value.type()) {
    case QJsonValue::String:
        return { value.toString() };
    case QJsonValue::Double:
        return { AXNumber { value.toDouble(), false } };
    case QJsonValue::Bool:
        // The flag marks a number that was a bool, so true stays distinguishable from 1 although
        // both hold 1.0.
        return { AXNumber { value.toBool() ? 1.0 : 0.0, true } };
    case QJsonValue::Array: {
        std::vector<AXValue> items;
        for (const QJsonValue& item : value.toArray())
            items.push_back(item.isArray() || item.isObject() || item.isNull() ? AXValue { AXOther {} } : valueOf(item, attribute, where));
        return { std::move(items) };
    }
    default:
        throw DesktopFault(what + QStringLiteral(" is not a text, a number, true or false, or a list"));
    }
}

// The element is owned by a shared_ptr from the start because append() and the menu's parent link
// need a weak reference to it. Any fault in the subtree throws out of the whole read, so no
// partial tree is returned.
std::shared_ptr<DesktopElement> DesktopElement::read(const QJsonObject& object, Place place, qint64 pid, const QString& where)
{
    auto element = std::make_shared<DesktopElement>(place, pid);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& key = it.key();
        const QString what = quoted(key) + QStringLiteral(" of ") + where;
        if (key == u"AXChildren") {
            const QJsonArray list = listOf(it.value(), what);
            for (qsizetype i = 0; i < list.size(); ++i) {
                const QString child = QStringLiteral("child %1 of %2").arg(i + 1).arg(where);
                // Descendants share the root's pid but are always Place::inside, so window keys
                // such as "layer" are ignored on them.
                element->append(read(objectOf(list[i], child), Place::inside, pid, child));
            }
        } else if (key.startsWith(u"AX")) {
            // Null means that the attribute is not there. A window with "AXRole": null therefore
            // still gets the default role after the loop.
            if (!it.value().isNull())
                element->attributes[key] = valueOf(it.value(), key, where);
        } else if (key == u"actions") {
            for (const QJsonValue& name : listOf(it.value(), what))
                element->actions.append(textOf(name, QStringLiteral("an action of ") + where));
        } else if (key == u"id") {
            element->id = textOf(it.value(), what);
            if (element->id == self)
                throw DesktopFault(what + QStringLiteral(" is the word for the element acted on"));
        } else if (key == u"errors") {
            const QJsonObject errors = objectOf(it.value(), what);
            for (auto error = errors.begin(); error != errors.end(); ++error)
                element->errors[error.key()] = int(wholeOf(error.value(), quoted(error.key()) + QStringLiteral(" of ") + what));
        } else if (key == u"on") {
            const QJsonObject on = objectOf(it.value(), what);
            for (auto entry = on.begin(); entry != on.end(); ++entry)
                element->on[entry.key()] = effectsOf(entry.value(), quoted(entry.key()) + QStringLiteral(" of ") + what);
        } else if (key == u"menu") {
            element->menu = read(objectOf(it.value(), what), Place::menu, pid, QStringLiteral("the menu of ") + where);
            // The menu is not among the children, so append() is not used and the parent is linked
            // by hand. forEach() reaches it through the menu pointer.
            element->menu->parent = element;
        } else if (place == Place::window && key == u"layer") {
            element->onScreen.layer = int(wholeOf(it.value(), what));
        } else if (place == Place::window && (key == u"onScreen" || key == u"active")) {
            if (!it.value().isBool())
                throw DesktopFault(what + QStringLiteral(" is not true or false"));
            (key == u"onScreen" ? element->onScreen.shown : element->onScreen.active) = it.value().toBool();
        } else if (place == Place::window && key == u"picture") {
            const QString picture = textOf(it.value(), what);
            if (picture != u"plain" && picture != u"noise")
                throw DesktopFault(what + QStringLiteral(" is neither “plain” nor “noise”"));
            element->onScreen.noise = picture == u"noise";
        }
        // Other keys belong to other readers of the file.
    }
    // Done after all keys are read, so that a given role wins. An inner element without one stays
    // without.
    if (!element->attributes.contains(u"AXRole"_s) && place != Place::inside)
        element->attributes[u"AXRole"_s] = { defaultRole(place) };
    return element;
}

// The pointer leads into the map and is valid until that attribute is erased or the element goes
// away. Dead elements still answer here; callers check `dead` themselves.
const AXValue* DesktopElement::attribute(const QString& name) const
{
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
}

std::optional<QString> DesktopElement::text(const QString& name) const
{
    const AXValue* value = attribute(name);
    const QString* text = value ? std::get_if<QString>(&value->value) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

// Bools count as numbers too: true reads as 1.0 and false as 0.0. A text such as "5" is not
// converted and gives none.
std::optional<double> DesktopElement::number(const QString& name) const
{
    const AXValue* value = attribute(name);
    const AXNumber* number = value ? std::get_if<AXNumber>(&value->value) : nullptr;
    return number ? std::optional(number->value) : std::nullopt;
}

// Elements are marked, not freed or unlinked, so pointers held elsewhere stay valid and can see
// the flag.
void DesktopElement::kill()
{
    forEach([](DesktopElement& element) { element.dead = true; });
}

std::shared_ptr<DesktopElement> DesktopElement::find(const QString& wanted)
{
    DesktopElement* found = nullptr;
    forEach([&](DesktopElement& element) {
        // forEach() cannot stop early, so the !found test is what keeps the first match. Elements
        // without an id hold an empty one, so an empty `wanted` matches the first live one of
        // those.
        if (!found && !element.dead && element.id == wanted)
            found = &element;
    });
    return found ? found->shared_from_this() : nullptr;
}

// For a root with children A (holding A1) and B, the order is root, A, A1, B, and the search tries
// B, A1, A, root. Menus are not searched.
std::shared_ptr<DesktopElement> DesktopElement::at(QPointF point)
{
    // Read backwards, the order of drawing makes the last child and the deepest element come first.
    std::vector<DesktopElement*> order;
    std::vector<DesktopElement*> stack { this };
    while (!stack.empty()) {
        DesktopElement* element = stack.back();
        stack.pop_back();
        order.push_back(element);
        for (auto child = element->children.rbegin(); child != element->children.rend(); ++child)
            stack.push_back(child->get());
    }
    for (auto element = order.rbegin(); element != order.rend(); ++element) {
        const std::optional<QRectF> frame = (*element)->frame();
        // A dead or frameless element is passed over, but its children are tested on their own,
        // and a parent's frame does not clip them. QRectF counts its edges as inside: a frame at
        // [10, 20] sized [80, 24] holds (90, 44). One with no width or height holds nothing.
        if (frame && !(*element)->dead && frame->contains(point))
            return (*element)->shared_from_this();
    }
    return nullptr;
}

std::optional<QRectF> DesktopElement::frame() const
{
    const AXValue* position = attribute(QStringLiteral("AXPosition"));
    const AXValue* size = attribute(QStringLiteral("AXSize"));
    const QPointF* origin = position ? std::get_if<QPointF>(&position->value) : nullptr;
    const QSizeF* extent = size ? std::get_if<QSizeF>(&size->value) : nullptr;
    // A missing attribute and one of the wrong type count the same: without both a point and a
    // size there is no frame.
    return origin && extent ? std::optional(QRectF(*origin, *extent)) : std::nullopt;
}

void DesktopElement::append(std::shared_ptr<DesktopElement> child)
{
    // Must come before the move, which empties `child`. The link back is weak, since two owning
    // links would keep parent and child alive forever.
    child->parent = weak_from_this();
    children.push_back(std::move(child));
}

} // namespace tandrel
