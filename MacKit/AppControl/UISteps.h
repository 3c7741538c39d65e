#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "MacKit/AppControl/UIRecords.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tandrel {

// One step of a multi-step session as the agent wrote it, after parsing.
struct UIStep {
    QString action; // "wait" or a UIAction's wire name
    std::optional<QString> target; // the control's words on screen; none for a wait
    std::optional<QString> role; // as the agent wrote it ("button", or an "AX…" role)
    std::optional<int> index; // which of several equally good controls, from 1
    std::optional<QString> text; // what a "type" step writes
    std::optional<double> seconds; // how long a wait lasts

    bool isWait() const { return action == u"wait"; }
    bool operator==(const UIStep&) const = default;
    static UIStep fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// The answer of a session.
struct UIStepsResult {
    struct Done {
        int step = 0; // from 1
        QString action;
        std::optional<QString> target;

        bool operator==(const Done&) const = default;
        static Done fromJSON(const JSONValue& value);
        JSONValue toJSON() const;
    };

    QString app;
    int total = 0;
    int completed = 0;
    std::vector<Done> steps;
    std::optional<QString> stopped;
    QString note;
    int sheetWaits = 0;
    int personWaits = 0;

    bool operator==(const UIStepsResult&) const = default;
    static UIStepsResult fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// The steps of a session: their limits, parsing, the plan the person approves and finding a step's
// control in a walk.
namespace UISteps {

inline constexpr int maxSteps = 25;
inline constexpr double maxSeconds = 180;
inline constexpr double maxWait = 5;
inline constexpr qsizetype maxText = 2000;
inline constexpr double maxSheetWait = 120;

// The job's "steps" argument as steps; throws ActionError with the first refusal.
std::vector<UIStep> parse(const JSONArray& objects);
// One plan line per step.
QStringList describe(const std::vector<UIStep>& steps);
// The Accessibility role a role as the agent wrote it stands for ("text field" is "AXTextField").
QString axRole(const QString& role);
// The node of the walk the step means; throws ActionError rather than guess.
UINodeInfo match(const UIStep& step, const std::vector<UINodeInfo>& nodes);

} // namespace UISteps

} // namespace tandrel
