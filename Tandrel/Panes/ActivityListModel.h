#pragma once

#include "DeviceBridge/Wording/LocaleDates.h"
#include "Tandrel/Activity/ActivityLog.h"

#include <QAbstractListModel>

#include <QtQml/qqmlregistration.h>

#include <deque>

namespace tandrel {

// Rows of the activity log for a list view: each entry with the day it is shown under. A row's
// texts are made only when the view asks for them, so a long log costs only the rows on screen; the
// rows change one at a time as the log does, so the view keeps the rows it has.
class ActivityListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        entryIdRole = Qt::UserRole + 1,
        textRole,
        // The time of day in the locale's short time format.
        timeRole,
        kindRole,
        symbolRole,
        toneRole,
        wordRole,
        // The day as "yyyy-MM-dd" in the calendar's zone: the list's sections.
        dayRole,
    };

    struct Row {
        ActivityLog::Entry entry;
        QDate day;
    };

    explicit ActivityListModel(QObject* parent = nullptr);

    void setDates(LocaleDates dates) { m_dates = std::move(dates); }
    // All rows anew: the view drops the rows it has.
    void setRows(std::deque<Row> rows);
    void insert(int at, Row row);
    void remove(int at);
    const std::deque<Row>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    QString timeOfDay(const QDateTime& at) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    LocaleDates m_dates;
    std::deque<Row> m_rows;
};

} // namespace tandrel
