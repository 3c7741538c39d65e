#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tandrel {

// The one place that writes dates for people, in a locale and a time zone. QLocale has no medium
// date style ("Jan 5, 2025"), so the texts come from ICU's formatters for the same locale.
class LocaleDates {
public:
    LocaleDates(QLocale locale, QTimeZone zone);
    // The device's own locale and time zone.
    static LocaleDates system();

    // "Jan 5, 2025".
    QString mediumDate(const QDateTime& moment) const;
    // "Jan 5, 2025, 6:45 PM", exactly as ICU writes it (with U+202F before the day period).
    QString mediumDateTime(const QDateTime& moment) const;
    // The locale's best pattern for an ICU skeleton ("MMMMEEEEd": "Sunday, January 5").
    QString withSkeleton(const QDateTime& moment, const QString& skeleton) const;

    const QLocale& locale() const { return m_locale; }
    const QTimeZone& zone() const { return m_zone; }

private:
    QLocale m_locale;
    QTimeZone m_zone;
};

} // namespace tandrel
