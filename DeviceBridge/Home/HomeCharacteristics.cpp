/*
 * Decides which home settings may be written, which need a question first, and whether a given
 * value suits a setting. The yes-or-no methods look names and service types up in fixed sets that
 * are built on first use. check turns a JSON value into a typed one by the setting's Limits,
 * passing numbers on to checkNumber, and throws a ValueError with a readable message when it
 * doesn't fit. clean and numberText prepare the text and numbers quoted in such messages.
 */
#include "DeviceBridge/Home/HomeCharacteristics.h"

#include "DeviceBridge/Model/PerceivedText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tandrel {

namespace {

using ValueKind = HomeCharacteristics::ValueKind;
constexpr WireName<ValueKind> valueKindNames[] = {
    { ValueKind::Bool, u"bool" }, { ValueKind::Integer, u"integer" }, { ValueKind::Float, u"float" },
    { ValueKind::String, u"string" }, { ValueKind::Other, u"other" },
};

// Applies when a text setting states no maximum length of its own.
constexpr qsizetype defaultMaxLength = 64;
constexpr qsizetype shownTextLength = 40;

// Over the whole text, nothing before or after: decimal or hexadecimal, a sign, an exponent, and the
// words inf and nan as strtod reads them (they are refused later as not finite).
std::optional<double> parseNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod skips leading white space by itself, so that has to be refused here; anything left
    // over at the end is caught by the check of the end pointer.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
        return std::nullopt;
    // Fixes the decimal point as a dot. In a locale with a decimal comma, plain strtod would stop
    // at the dot in "21.5". The locale object is made once and kept for later calls.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const double number = strtod_l(bytes.constData(), &end, cLocale);
    // The number must use up every byte: "21.5C" stops at the C and gives none.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return number;
}

bool isWhole(double number)
{
    return std::round(number) == number;
}

[[noreturn]] void refuse(const QString& message)
{
    throw HomeCharacteristics::ValueError(message);
}

double numberFor(const JSONValue& value)
{
    // Accepts a number, a boolean as 1 or 0, or a text that parseNumber reads whole, so "0x10"
    // counts as 16.
    if (const auto number = value.doubleValue())
        return *number;
    if (const auto flag = value.boolValue())
        return *flag ? 1 : 0;
    if (const QString* text = value.string()) {
        if (const auto number = parseNumber(*text))
            return *number;
        // The quoted text came from the caller, so it is stripped of line breaks and cut before it
        // goes into the message.
        refuse(QStringLiteral("Value “%1” is not a number.").arg(HomeCharacteristics::clean(*text, shownTextLength)));
    }
    refuse(QStringLiteral("This setting takes a number."));
}

HomeCharacteristics::Value checkNumber(const JSONValue& value, const HomeCharacteristics::Limits& limits)
{
    using HC = HomeCharacteristics;
    const double number = numberFor(value);
    // Must precede the range checks: NaN compares false with both bounds and would slip through
    // them.
    if (!std::isfinite(number))
        refuse(QStringLiteral("This setting takes a number."));
    if (limits.kind == HC::ValueKind::Integer && !isWhole(number))
        refuse(QStringLiteral("This setting takes a whole number."));
    // Both bounds are inclusive; a bound that isn't given isn't checked.
    if (limits.min && number < *limits.min)
        refuse(QStringLiteral("The lowest value this setting takes is %1.").arg(HC::numberText(*limits.min)));
    if (limits.max && number > *limits.max)
        refuse(QStringLiteral("The highest value this setting takes is %1.").arg(HC::numberText(*limits.max)));
    // An empty list counts as no restriction; otherwise every value would be refused.
    if (limits.validValues && !limits.validValues->empty()) {
        bool listed = false;
        QStringList shown;
        for (const double allowed : *limits.validValues) {
            // The loop doesn't stop at a match, since it also gathers all allowed values for the
            // message.
            listed = listed || allowed == number;
            shown.append(HC::numberText(allowed));
        }
        if (!listed)
            refuse(QStringLiteral("This setting takes one of: %1.").arg(shown.join(QStringLiteral(", "))));
    }
    if (limits.step && *limits.step > 0) {
        // Steps are counted from the minimum, or from 0 without one. With minimum 10 and step 0.5,
        // 21.5 gives 23 steps and passes, while 21.3 gives 22.6 and is refused. The tolerance
        // absorbs rounding, as 0.3 / 0.1 falls just short of 3 in doubles. A step of zero or less
        // is skipped above, which avoids dividing by zero.
        const double steps = (number - limits.min.value_or(0)) / *limits.step;
        if (std::abs(steps - std::round(steps)) > 1e-6)
            refuse(QStringLiteral("This setting changes in steps of %1.").arg(HC::numberText(*limits.step)));
    }
    return number;
}

} // namespace

const QString HomeCharacteristics::speakerServiceType = QStringLiteral("00000113-0000-1000-8000-0026BB765291");

// The message is kept as a QString beside the UTF-8 copy in the base class, so both kinds of
// reader get it without converting.
HomeCharacteristics::ValueError::ValueError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

std::span<const WireName<HomeCharacteristics::ValueKind>> wireNames(HomeCharacteristics::ValueKind)
{
    return valueKindNames;
}

const QSet<QString>& HomeCharacteristics::known()
{
    static const QSet<QString> names {
        "powerState", "brightness", "hue", "saturation", "currentTemperature", "targetTemperature",
        "targetHeatingCoolingState", "lockCurrentState", "lockTargetState", "currentDoorState",
        "targetDoorState", "securitySystemCurrentState", "securitySystemTargetState", "currentPosition",
        "targetPosition", "rotationSpeed", "active", "volume", "mute", "colorTemperature", "targetFanState",
        "currentRelativeHumidity", "contactState", "motionDetected", "batteryLevel", "activeIdentifier",
        "currentMediaState", "targetMediaState", "volumeSelector", "remoteKey",
    };
    return names;
}

const QSet<QString>& HomeCharacteristics::sensitive()
{
    // These names are in known() too; without this set asksByDefault would let them through
    // without a question.
    static const QSet<QString> names { "lockTargetState", "targetDoorState", "securitySystemTargetState" };
    return names;
}

const QSet<QString>& HomeCharacteristics::cameraOnlyServiceTypes()
{
    // Entries must be in upper case, because the lookups raise the service type to upper case
    // before comparing.
    static const QSet<QString> types {
        "00000110-0000-1000-8000-0026BB765291",
        "00000111-0000-1000-8000-0026BB765291",
        "0000021A-0000-1000-8000-0026BB765291",
        "00000204-0000-1000-8000-0026BB765291",
    };
    return types;
}

const QSet<QString>& HomeCharacteristics::blockedServiceTypes()
{
    // Built on the camera-only set, so a type added there is blocked here as well.
    static const QSet<QString> types = cameraOnlyServiceTypes()
        + QSet<QString> { "00000112-0000-1000-8000-0026BB765291", "00000129-0000-1000-8000-0026BB765291" };
    return types;
}

bool HomeCharacteristics::asksByDefault(const QString& characteristic)
{
    // A name not in known() asks too, so a new or misspelled name errs towards the question.
    return sensitive().contains(characteristic) || !known().contains(characteristic);
}

bool HomeCharacteristics::isCameraOnlyService(const QString& serviceType)
{
    return cameraOnlyServiceTypes().contains(serviceType.toUpper());
}

bool HomeCharacteristics::isBlockedService(const QString& serviceType, bool onCamera)
{
    const QString upper = serviceType.toUpper();
    // The speaker service is blocked only on a camera; on other accessories it stays usable.
    return blockedServiceTypes().contains(upper) || (onCamera && upper == speakerServiceType);
}

bool HomeCharacteristics::writeBlocked(
    const QString& characteristic, const std::optional<QString>& serviceType, bool onCamera)
{
    // Without a service type none of the rules below can be applied, so the write is blocked.
    if (!serviceType)
        return true;
    const QString upper = serviceType->toUpper();
    if (blockedServiceTypes().contains(upper))
        return true;
    // Off a camera, the blocked types are the only bar, and even unknown characteristics pass;
    // asksByDefault covers those with a question.
    if (!onCamera)
        return false;
    if (upper == speakerServiceType)
        return true;
    // On a camera the rule is stricter: only characteristics listed in known() may be written.
    return !known().contains(characteristic);
}

bool HomeCharacteristics::isTypeID(const QString& text)
{
    // \A and \z tie the match to the whole text; a plain $ would also accept a line feed at the
    // end.
    static const QRegularExpression uuid(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return uuid.match(text).hasMatch();
}

HomeCharacteristics::Value HomeCharacteristics::check(const std::optional<JSONValue>& value, const Limits& limits)
{
    if (!value)
        refuse(QStringLiteral("A value is required."));
    switch (limits.kind) {
    case ValueKind::Bool:
        if (const auto flag = value->boolValue())
            return *flag;
        // Some callers send 0 or 1 for a switch, and both are taken; any other number, such as 2,
        // is refused.
        if (const auto number = value->doubleValue(); number && (*number == 0 || *number == 1))
            return *number == 1;
        refuse(QStringLiteral("This setting takes true or false."));
    case ValueKind::String:
        if (const QString* text = value->string()) {
            // Length is counted in characters as a person perceives them, not in UTF-16 units.
            if (PerceivedText::count(*text) <= limits.maxLength.value_or(defaultMaxLength))
                return *text;
            refuse(QStringLiteral("That text is too long for this setting."));
        }
        refuse(QStringLiteral("This setting takes text."));
    case ValueKind::Other:
        refuse(QStringLiteral("This setting can't be changed from here."));
    case ValueKind::Integer:
    case ValueKind::Float:
        break;
    }
    return checkNumber(*value, limits);
}

QString HomeCharacteristics::clean(const QString& text, qsizetype max)
{
    QString printable;
    printable.reserve(text.size());
    for (const char32_t scalar : text.toUcs4()) {
        // Each control character or line or paragraph separator becomes one blank, so the text
        // can't break the line it is quoted in, and words on either side stay apart.
        const bool breaks = QChar::category(scalar) == QChar::Other_Control || scalar == 0x2028 || scalar == 0x2029;
        printable.append(breaks ? QString(QChar(u' ')) : QString::fromUcs4(&scalar, 1));
    }
    qsizetype first = 0;
    qsizetype last = printable.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && isBlank(printable[first]))
        ++first;
    while (last > first && isBlank(printable[last - 1]))
        --last;
    // Cutting comes after trimming, so blanks at the ends don't use up the limit.
    return PerceivedText::prefix(printable.mid(first, last - first), max);
}

QString HomeCharacteristics::numberText(double number)
{
    // Whole numbers go through an integer to avoid an exponent: 1000000 prints as such and not as
    // "1e+06". The bound keeps the cast well within 64 bits; infinity fails it and NaN fails
    // isWhole, so neither is cast.
    if (isWhole(number) && std::abs(number) < 1e15)
        return QString::number(static_cast<long long>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace tandrel
