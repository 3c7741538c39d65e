#pragma once

#include <QString>
#include <QStringList>

namespace tandrel {

// The texts a reminder id is tried as: agents also write a device id behind "Reminder/".
namespace ReminderIDs {

// The id without the blanks and tabs around it; behind "Reminder/" also the rest alone and the rest
// in small letters. No text twice.
QStringList candidates(const QString& id);

} // namespace ReminderIDs

} // namespace tandrel
