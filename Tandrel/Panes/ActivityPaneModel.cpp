#include "Tandrel/Panes/ActivityPaneModel.h"

#include "Tandrel/App/AppModel.h"

#include <algorithm>

namespace tandrel {

QString ActivityPaneModel::title(Filter filter)
{
    switch (filter) {
    case Filter::all:
        return QStringLiteral("All");
    case Filter::decisions:
        return QStringLiteral("Decisions");
    case Filter::actions:
        return QStringLiteral("Actions");
    case Filter::settings:
        return QStringLiteral("Settings");
    case Filter::problems:
        break;
    }
    return QStringLiteral("Problems");
}

std::optional<ActivityPaneModel::Filter> ActivityPaneModel::filterFrom(const QString& raw)
{
    for (Filter filter : allFilters) {
        if (raw == title(filter))
            return filter;
    }
    return std::nullopt;
}

bool ActivityPaneModel::lists(Filter filter, ActivityLog::Kind kind)
{
    using Kind = ActivityLog::Kind;
    switch (filter) {
    case Filter::all:
        return true;
    case Filter::decisions:
        return kind == Kind::approved || kind == Kind::declined;
    case Filter::actions:
        return kind == Kind::action;
    case Filter::settings:
        return kind == Kind::setting || kind == Kind::pairing;
    case Filter::problems:
        break;
    }
    return kind == Kind::failed;
}

namespace {

// An entry the filter lists, by its day in the zone.
struct Dated {
    QDate day;
    // The entry's moment less its time of day there: the day's start unless a clock change lies
    // between.
    qint64 dayStartGuess;
    size_t index;
};

// Midnight from the guess costs one look at the zone, where building it from the date costs
// several; the zone's own answer where the guess misses.
QDateTime startOfDay(const Dated& dated, const QTimeZone& zone)
{
    const QDateTime midnight = QDateTime::fromMSecsSinceEpoch(dated.dayStartGuess, zone);
    if (midnight.time() == QTime(0, 0) && midnight.date() == dated.day)
        return midnight;
    return dated.day.startOfDay(zone);
}

} // namespace

std::vector<ActivityPaneModel::Day> ActivityPaneModel::days(
    const ActivityLog::Entries& entries, Filter filter, const QTimeZone& zone)
{
    std::vector<Dated> dated;
    dated.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!lists(filter, entries[i].kind))
            continue;
        const QDateTime local = entries[i].at.toTimeZone(zone);
        dated.push_back({ local.date(), local.toMSecsSinceEpoch() - local.time().msecsSinceStartOfDay(), i });
    }
    // Stable, so a day keeps the log's order; the log is newest first, so this is nearly a pass.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.day > b.day; });
    std::vector<Day> days;
    for (auto run = dated.begin(); run != dated.end();) {
        const auto end = std::find_if(run, dated.end(), [&](const Dated& other) { return other.day != run->day; });
        Day day { startOfDay(*run, zone), {} };
        day.entries.reserve(size_t(end - run));
        for (auto it = run; it != end; ++it)
            day.entries.push_back(entries[it->index]);
        days.push_back(std::move(day));
        run = end;
    }
    return days;
}

ActivityPaneModel::ActivityPaneModel(QObject* parent)
    : QObject(parent)
    , m_dates(LocaleDates::system())
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_midnight.setSingleShot(true);
    m_midnight.setTimerType(Qt::PreciseTimer);
    connect(&m_midnight, &QTimer::timeout, this, &ActivityPaneModel::followDay);
    followDay();
}

void ActivityPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    if (m_environment)
        show(m_environment->model().log(), m_environment->appDisplayName());
    emit environmentChanged();
}

void ActivityPaneModel::show(ActivityLog& log, const QString& appName)
{
    if (m_log)
        disconnect(m_log, nullptr, this, nullptr);
    m_log = &log;
    m_appName = appName;
    connect(&log, &ActivityLog::added, this, &ActivityPaneModel::follow);
    connect(&log, &ActivityLog::cleared, this, &ActivityPaneModel::rebuild);
    rebuild();
}

void ActivityPaneModel::setCalendar(LocaleDates dates, Clock now)
{
    m_dates = dates;
    m_now = std::move(now);
    m_rows.setDates(std::move(dates));
    followDay();
    rebuild();
}

void ActivityPaneModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
    emit filterChanged();
}

void ActivityPaneModel::setFilterTitle(const QString& raw)
{
    if (const auto filter = filterFrom(raw))
        setFilter(*filter);
}

QStringList ActivityPaneModel::filterTitles() const
{
    QStringList titles;
    for (Filter filter : allFilters)
        titles << title(filter);
    return titles;
}

void ActivityPaneModel::setConfirmClear(bool shown)
{
    if (shown == m_confirmClear)
        return;
    m_confirmClear = shown;
    emit confirmClearChanged();
}

bool ActivityPaneModel::canClear() const
{
    return m_log && !m_log->entries().empty();
}

QString ActivityPaneModel::emptyTitle() const
{
    return m_filter == Filter::all ? QStringLiteral("No activity yet") : QStringLiteral("Nothing here");
}

QString ActivityPaneModel::emptyLine() const
{
    if (m_filter == Filter::all)
        return QStringLiteral("What your AI agent asks for on this Mac, and what you decide, shows up here.");
    return QStringLiteral("Nothing in this list matches “") + title(m_filter) + QStringLiteral("”.");
}

QString ActivityPaneModel::clearMessage() const
{
    return QStringLiteral("This removes the list on this Mac only. ") + m_appName
        + QStringLiteral(" keeps its own record on the server.");
}

std::vector<ActivityPaneModel::Day> ActivityPaneModel::days() const
{
    if (!m_log)
        return {};
    return days(m_log->entries(), m_filter, m_dates.zone());
}

QString ActivityPaneModel::dayTitle(const QDateTime& day) const
{
    return title(day.toTimeZone(m_dates.zone()).date(), m_now().toTimeZone(m_dates.zone()).date());
}

QString ActivityPaneModel::sectionTitle(const QString& day, const QString& today) const
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    const QDate reference = QDate::fromString(today, Qt::ISODate);
    return date.isValid() && reference.isValid() ? title(date, reference) : QString();
}

QString ActivityPaneModel::title(QDate day, QDate today) const
{
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return m_dates.withSkeleton(day.startOfDay(m_dates.zone()), QStringLiteral("EEEEMMMMd"));
}

void ActivityPaneModel::clear()
{
    setConfirmClear(false);
    if (m_log)
        m_log->clear();
}

void ActivityPaneModel::rebuild()
{
    std::deque<ActivityListModel::Row> rows;
    for (Day& day : days()) {
        const QDate date = day.id.toTimeZone(m_dates.zone()).date();
        for (ActivityLog::Entry& entry : day.entries)
            rows.push_back({ std::move(entry), date });
    }
    m_rows.setRows(std::move(rows));
    emit rowsChanged();
}

void ActivityPaneModel::follow(const QUuid& dropped)
{
    const bool wasEmpty = isEmpty();
    const bool first = m_log->entries().size() == 1; // the first entry makes the log clearable
    const auto& rows = m_rows.rows();
    if (!dropped.isNull()) {
        // The oldest entry is the last of its day, and its day is nearly always the last.
        for (int at = m_rows.count() - 1; at >= 0; --at) {
            if (rows[size_t(at)].entry.id == dropped) {
                m_rows.remove(at);
                break;
            }
        }
    }
    const ActivityLog::Entry& entry = m_log->entries().front();
    if (lists(m_filter, entry.kind)) {
        // The newest entry leads its day; days run newest first, so it goes before the first row of
        // its day or of an older one: row 0, unless the clock was set back.
        const QDate day = entry.at.toTimeZone(m_dates.zone()).date();
        int at = 0;
        while (at < m_rows.count() && rows[size_t(at)].day > day)
            ++at;
        m_rows.insert(at, { entry, day });
    }
    if (m_now().toTimeZone(m_dates.zone()).date() != m_today)
        followDay(); // the midnight timer is late after a sleep
    if (wasEmpty != isEmpty() || first)
        emit rowsChanged();
}

void ActivityPaneModel::followDay()
{
    const QDateTime now = m_now().toTimeZone(m_dates.zone());
    if (now.date() != m_today) {
        m_today = now.date();
        emit todayChanged();
    }
    // A timer may fire a little early, or late after a sleep: each wake looks at the clock again.
    const qint64 untilMidnight = now.msecsTo(m_today.addDays(1).startOfDay(m_dates.zone()));
    m_midnight.start(int(std::clamp<qint64>(untilMidnight, 1, 24 * 3600 * 1000)));
}

} // namespace tandrel
