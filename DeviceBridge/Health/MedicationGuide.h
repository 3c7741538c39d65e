#pragma once

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tandrel {

// A medication the AI agent proposes, shown on the iPhone with the steps to add it in the Health
// app; read and checked from the arguments of a guide job.
struct MedicationGuide {
    // What became of the guide, as the AI agent is told.
    enum class Outcome { openedHealth, closed, shown };
    static constexpr std::array allOutcomes { Outcome::openedHealth, Outcome::closed, Outcome::shown };

    QString name;
    std::optional<QString> strength;
    std::optional<QString> form;
    // "HH:MM", as given.
    QStringList times;
    // Names from weekdays, in week order, each once; empty: every day.
    QStringList days;
    bool asNeeded = false;
    std::optional<QString> note;
    std::optional<QString> requestedBy;

    bool operator==(const MedicationGuide&) const = default;

    static const QStringList weekdays;
    static const QString healthAppURL;
    static const QString noteCaption;
    static const QStringList steps;

    // Throws ExecutorError (invalid_input) naming what is wrong.
    static MedicationGuide read(const Args& args);

    // "Mondays and Fridays at 8:00 AM and 8:00 PM"; none without times unless taken as needed.
    std::optional<QString> schedule(const QLocale& locale) const;
    QString askedBy() const;
    // Strength and form, those given, joined by a blank.
    std::optional<QString> details() const;

    static QString outcomeNote(Outcome outcome);
    // {"state", "saved": false, "note"}: the app cannot see whether the person saved it.
    static JSONValue json(Outcome outcome);
};

std::span<const WireName<MedicationGuide::Outcome>> wireNames(MedicationGuide::Outcome);

} // namespace tandrel
