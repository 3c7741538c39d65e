/*
 * Feeds activity rows from a deque to a list view, wrapping each change in the begin and end calls
 * that Qt's models require. Replacing all rows resets the view, while inserting or removing one
 * leaves the others in place. Row texts are worked out on request, with times in the locale and
 * zone of m_dates.
 */
#include "Tandrel/Panes/ActivityListModel.h"

#include "Tandrel/Panes/ActivityRowLook.h"

namespace tandrel {

ActivityListModel::ActivityListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_dates(LocaleDates::system())
{
}

void ActivityListModel::setRows(std::deque<Row> rows)
{
    // Compared before the move replaces the old rows. Swapping 5 rows for 5 others resets the view
    // but does not emit countChanged.
    const bool counted = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (counted)
        emit countChanged();
}

void ActivityListModel::insert(int at, Row row)
{
    // The row must be announced before the deque changes. Here at may equal count(), which
    // appends; in remove it must name an existing row.
    beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    endInsertRows();
    emit countChanged();
}

void ActivityListModel::remove(int at)
{
    beginRemoveRows({}, at, at);
    m_rows.erase(m_rows.begin() + at);
    endRemoveRows();
    emit countChanged();
}

QString ActivityListModel::timeOfDay(const QDateTime& at) const
{
    // Converted to the zone first: 22:30 UTC becomes 00:30 in a zone two hours ahead.
    return m_dates.locale().toString(at.toTimeZone(m_dates.zone()).time(), QLocale::ShortFormat);
}

int ActivityListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, being a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ActivityListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    const ActivityLog::Entry& entry = row.entry;
    switch (role) {
    case entryIdRole:
        return entry.id.toString(QUuid::WithoutBraces);
    case textRole:
        return entry.text;
    case timeRole:
        return timeOfDay(entry.at);
    case kindRole:
        return ActivityLog::toWire(entry.kind);
    case symbolRole:
        return ActivityRowLook::of(entry.kind).symbol;
    case toneRole:
        return ActivityRowLook::of(entry.kind).tone;
    case wordRole:
        return ActivityRowLook::of(entry.kind).word;
    case dayRole:
        return row.day.toString(Qt::ISODate);
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityListModel::roleNames() const
{
    return {
        { entryIdRole, "entryId" },
        { textRole, "text" },
        { timeRole, "time" },
        { kindRole, "kind" },
        { symbolRole, "symbol" },
        { toneRole, "tone" },
        { wordRole, "word" },
        { dayRole, "day" },
    };
}

} // namespace tandrel
