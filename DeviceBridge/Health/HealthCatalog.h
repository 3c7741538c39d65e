#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tandrel {

// The identifiers that Health jobs name: data types, Health Records kinds, workout activities.
// Lower-case words joined by "_"; each table keeps its order.
namespace HealthCatalog {

const QStringList& typeIDs();
// The types Health jobs may write: typeIDs without readOnlyIDs, in the same order.
const QStringList& writableIDs();
// The types that are only read (Apple's own measurements, events and assessments).
const QStringList& readOnlyIDs();
const QStringList& recordTypes();
const QStringList& workoutActivities();
const QSet<QString>& cycleTypeIDs();

// The display title of an identifier: its own title when it has one, else its words.
QString title(const QString& identifier);

} // namespace HealthCatalog

} // namespace tandrel
