#pragma once

#include "DeviceBridge/Wording/LocaleDates.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Panes/ActivityListModel.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tandrel {

// The Activity pane: the log grouped by day, newest day first, narrowed by a filter of entry kinds,
// and the confirmation before the log is cleared. It only reads the log, except for clearing it.
class ActivityPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // The filter's title, which is also its raw value; a text that is no filter is ignored.
    Q_PROPERTY(QString filter READ filterTitle WRITE setFilterTitle NOTIFY filterChanged)
    Q_PROPERTY(QStringList filters READ filterTitles CONSTANT)
    Q_PROPERTY(bool confirmClear READ confirmClear WRITE setConfirmClear NOTIFY confirmClearChanged)
    // Disabled only for a wholly empty log, whatever the filter.
    Q_PROPERTY(bool canClear READ canClear NOTIFY rowsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY filterChanged)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY filterChanged)
    Q_PROPERTY(bool offersShowAll READ offersShowAll NOTIFY filterChanged)
    Q_PROPERTY(QString clearMessage READ clearMessage NOTIFY environmentChanged)
    Q_PROPERTY(tandrel::ActivityListModel* rows READ rows CONSTANT)
    // Today in the calendar, as "yyyy-MM-dd"; it changes at midnight, so the sections headed "Today"
    // and "Yesterday" move on.
    Q_PROPERTY(QString today READ today NOTIFY todayChanged)
public:
    enum class Filter { all, decisions, actions, settings, problems };
    static constexpr std::array allFilters { Filter::all, Filter::decisions, Filter::actions, Filter::settings, Filter::problems };
    static QString title(Filter filter);
    static std::optional<Filter> filterFrom(const QString& raw);
    static bool lists(Filter filter, ActivityLog::Kind kind);

    // One day of the list: its start in the calendar's zone and its entries in log order.
    struct Day {
        QDateTime id;
        std::vector<ActivityLog::Entry> entries;
    };
    // The entries the filter lists, grouped by their day in the zone, newest day first.
    static std::vector<Day> days(const ActivityLog::Entries& entries, Filter filter, const QTimeZone& zone);

    using Clock = std::function<QDateTime()>;

    explicit ActivityPaneModel(QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    // The log shown and the name the confirmation gives the app, without an environment.
    void show(ActivityLog& log, const QString& appName);
    // The clock, locale and zone of "today" and of the texts; the system's by default.
    void setCalendar(LocaleDates dates, Clock now);

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    QString filterTitle() const { return title(m_filter); }
    void setFilterTitle(const QString& raw);
    QStringList filterTitles() const;
    bool confirmClear() const { return m_confirmClear; }
    void setConfirmClear(bool shown);
    bool canClear() const;
    bool isEmpty() const { return m_rows.count() == 0; }
    QString emptyTitle() const;
    QString emptyLine() const;
    bool offersShowAll() const { return m_filter != Filter::all; }
    QString clearMessage() const;
    ActivityListModel* rows() { return &m_rows; }
    QString today() const { return m_today.toString(Qt::ISODate); }

    std::vector<Day> days() const;
    QString dayTitle(const QDateTime& day) const;
    // The title of a section of the rows on `today`, both days as "yyyy-MM-dd".
    Q_INVOKABLE QString sectionTitle(const QString& day, const QString& today) const;

    Q_INVOKABLE void showAll() { setFilter(Filter::all); }
    // The confirmation's destructive action: the log empties at once.
    Q_INVOKABLE void clear();

signals:
    void environmentChanged();
    void filterChanged();
    void confirmClearChanged();
    void rowsChanged();
    void todayChanged();

private:
    QString title(QDate day, QDate today) const;
    void rebuild();
    // One add to the log: its row, in the day it lands in, and the oldest entry's gone.
    void follow(const QUuid& dropped);
    // Notes the day turning and wakes at the next midnight.
    void followDay();

    QPointer<AppEnvironment> m_environment;
    QPointer<ActivityLog> m_log;
    QString m_appName;
    LocaleDates m_dates;
    Clock m_now;
    Filter m_filter = Filter::all;
    bool m_confirmClear = false;
    QDate m_today;
    QTimer m_midnight;
    ActivityListModel m_rows;
};

} // namespace tandrel
