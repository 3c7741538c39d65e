/*
 * Formats moments through ICU in the object's own locale and zone rather than the process
 * defaults. Each public method picks a formatter, and the shared helper sets the zone and converts
 * the text. Every failure it detects ends in an empty string, not an exception.
 */
#include "DeviceBridge/Wording/LocaleDates.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace tandrel {

namespace {

icu::UnicodeString unicode(const QString& text)
{
    // Both text types hold UTF-16, so the code units are copied over without conversion and the
    // length counts units, not characters.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString qString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    // ICU reads "en_US" and "de_DE" as QLocale writes them; the C locale reads as the root locale.
    return icu::Locale(locale.name().toUtf8().constData());
}

// Formats in the zone; an empty text when ICU could not build the formatter.
QString format(std::unique_ptr<icu::DateFormat> formatter, const QDateTime& moment, const QTimeZone& zone)
{
    if (!formatter || !moment.isValid())
        return {};
    // A new formatter starts in ICU's default zone, so the zone has to be set before formatting.
    // The formatter takes ownership of the zone object, which must not be deleted here.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(unicode(QString::fromUtf8(zone.id()))));
    icu::UnicodeString text;
    // UDate counts milliseconds since 1970 in UTC, the same as Qt, so no scaling is needed.
    formatter->format(UDate(moment.toMSecsSinceEpoch()), text);
    return qString(text);
}

} // namespace

// An invalid zone is replaced by UTC, so the formatting methods can rely on a valid one.
LocaleDates::LocaleDates(QLocale locale, QTimeZone zone)
    : m_locale(std::move(locale))
    , m_zone(zone.isValid() ? std::move(zone) : QTimeZone::utc())
{
}

LocaleDates LocaleDates::system()
{
    return LocaleDates(QLocale::system(), QTimeZone::systemTimeZone());
}

QString LocaleDates::mediumDate(const QDateTime& moment) const
{
    return format(std::unique_ptr<icu::DateFormat>(
                      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale(m_locale))),
        moment, m_zone);
}

QString LocaleDates::mediumDateTime(const QDateTime& moment) const
{
    return format(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
                      icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale(m_locale))),
        moment, m_zone);
}

// A skeleton names the wanted fields, and the locale decides their order and punctuation: "MMMd"
// puts the month first in US English and the day first in German.
QString LocaleDates::withSkeleton(const QDateTime& moment, const QString& skeleton) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(m_locale);
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // The generator may be null after a failure, so this check must come before it is used. The
    // same status is then passed on and tested after each step.
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status))
        return {};
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    return format(std::move(formatter), moment, m_zone);
}

} // namespace tandrel
