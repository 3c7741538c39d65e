/*
 * Decides which calendar, list or account a write goes to, working only on the options passed in.
 * A name given by the caller is binding: it is found or refused, never replaced by another option.
 * Without a name, choose accepts only a synced option that is the default or the sole one, and
 * otherwise throws with the titles to pick from. The error texts share describeOptions, and rgb
 * reads a colour separately from all this.
 */
#include "DeviceBridge/Calendar/WriteTarget.h"

#include "DeviceBridge/Model/ExecutorError.h"

#include <QStringList>

#include <algorithm>

namespace tandrel {

namespace WriteTarget {

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The pointer leads into the caller's list, so it holds only while that list lives unchanged.
const Option* withId(const QList<Option>& options, const QString& id)
{
    const auto found = std::find_if(options.begin(), options.end(), [&](const Option& option) { return option.id == id; });
    return found == options.end() ? nullptr : &*found;
}

// The first match in list order wins when titles repeat, so only an id can reach a later one of
// the same title.
const Option* titled(const QList<Option>& options, const QString& title, std::optional<Kind> kind = std::nullopt)
{
    const auto found = std::find_if(options.begin(), options.end(), [&](const Option& option) {
        return (!kind || option.kind == *kind) && option.title.compare(title, Qt::CaseInsensitive) == 0;
    });
    return found == options.end() ? nullptr : &*found;
}

} // namespace

Option choose(const std::optional<QString>& name, const QList<Option>& options,
    const std::optional<QString>& defaultId, const QString& noun)
{
    QList<Option> writable;
    std::copy_if(options.begin(), options.end(), std::back_inserter(writable),
        [](const Option& option) { return option.kind != Kind::readOnly; });
    const QString listing = describeOptions(writable, noun);

    if (name && !name->isEmpty()) {
        // The search covers read-only options too, so naming one gets its own refusal below and
        // not "not found". Ids go first, so a title that equals another option's id can't shadow
        // it.
        const Option* found = withId(options, *name);
        if (!found)
            found = titled(options, *name);
        if (!found) {
            // Both texts go in through one arg call, so a "%1" inside the name is not taken for a
            // placeholder. The listing is appended afterwards for the same reason.
            throw ExecutorError(QStringLiteral("No %1 named %2 on this device. ").arg(noun, quoted(*name)) + listing,
                ErrorCode::notFound);
        }
        if (found->kind == Kind::readOnly) {
            throw ExecutorError(
                QStringLiteral("The %1 %2 can't be changed (it is read-only or a subscription).").arg(noun, quoted(found->title)),
                ErrorCode::notAllowed);
        }
        return *found;
    }

    // A default that is absent, unknown or read-only decides nothing, and the choice moves on to
    // the synced options.
    const Option* byDefault = defaultId ? withId(options, *defaultId) : nullptr;
    if (byDefault && byDefault->kind == Kind::synced)
        return *byDefault;
    const auto synced = std::count_if(writable.begin(), writable.end(), [](const Option& option) { return option.kind == Kind::synced; });
    // A sole synced option wins even over a local default. The count of 1 guarantees that find_if
    // finds it, so the dereference is valid.
    if (synced == 1)
        return *std::find_if(writable.begin(), writable.end(), [](const Option& option) { return option.kind == Kind::synced; });
    if (byDefault && byDefault->kind == Kind::local) {
        throw ExecutorError(QStringLiteral("This device's default %1 is %2, which is kept only on this device. Name the %1 to use. ")
                                    .arg(noun, quoted(byDefault->title))
                + listing,
            ErrorCode::invalidInput);
    }
    if (synced >= 2)
        throw ExecutorError(QStringLiteral("Name the %1 to use. ").arg(noun) + listing, ErrorCode::invalidInput);
    throw ExecutorError(QStringLiteral("There is no synced %1 on this device to write to. ").arg(noun) + listing, ErrorCode::invalidInput);
}

Option iCloud(const QList<Option>& options)
{
    // The kind is part of the match, so a local or read-only account with this title is not taken.
    if (const Option* account = titled(options, QStringLiteral("iCloud"), Kind::synced))
        return *account;
    throw ExecutorError(QStringLiteral("There is no iCloud calendar account on this device, so no calendar was made. ")
            + describeOptions(options, QStringLiteral("calendar account")),
        ErrorCode::notFound);
}

std::optional<RGB> rgb(const QString& text)
{
    const QStringView hex = text.startsWith(u'#') ? QStringView(text).mid(1) : QStringView(text);
    // A leading "+" is taken as the platform's integer readers take it; the six characters include it.
    const QStringView digits = hex.startsWith(u'+') ? hex.mid(1) : hex;
    const auto isHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    // Checking each character also keeps out a "0x" prefix, which toUInt would accept in base 16.
    // Six hex digits always fit a uint, so its success flag isn't needed.
    if (hex.size() != 6 || digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isHex))
        return std::nullopt;
    const uint value = digits.toUInt(nullptr, 16);
    // Each byte is scaled to 0 to 1: "#FF8000" gives 1.0, 128 / 255 or about 0.502, and 0.
    return RGB { ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0 };
}

std::span<const WireName<Kind>> wireNames(Kind)
{
    static constexpr WireName<Kind> names[] {
        { Kind::synced, u"synced" },
        { Kind::local, u"local" },
        { Kind::readOnly, u"readOnly" },
    };
    return names;
}

QString describeOptions(const QList<Option>& options, const QString& noun)
{
    if (options.isEmpty())
        return {};
    QStringList titles;
    for (const Option& option : options)
        titles << option.title + (option.kind == Kind::local ? QStringLiteral(" (this device only)") : QString());
    // The noun must be one that takes a plain "s": "calendar" with Home and a local Work gives
    // "Calendars: Home, Work (this device only)."
    return noun.left(1).toUpper() + noun.mid(1) + QStringLiteral("s: ") + titles.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace WriteTarget

} // namespace tandrel
