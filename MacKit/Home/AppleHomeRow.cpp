/*
 * Chooses what the Apple Home row shows. state folds the switch, the running work and a problem
 * into one State, and label, detail and switchOn read nothing else, so the parts of the row agree.
 * state shows the problem text as given, so a raw error has to go through problem first.
 */
#include "MacKit/Home/AppleHomeRow.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel::AppleHomeRow {

const QString setupFallback = u"Couldn't set up Apple Home. Try again in a minute."_s;

const QStringList& bannedWords()
{
    static const QStringList words { u"helper"_s, u"Tandrel Home"_s, u"TestFlight"_s };
    return words;
}

State state(bool on, bool working, const std::optional<QString>& problem)
{
    if (working)
        return State::settingUp();
    // An empty text counts as no problem, so the row does not ask for attention with an empty
    // detail.
    if (problem && !problem->isEmpty())
        return State::needsAttention(*problem);
    return on ? State::on() : State::off();
}

QString label(const State& state)
{
    switch (state.kind) {
    case State::Kind::needsAttention:
        return u"Needs attention"_s;
    case State::Kind::off:
        return u"Off"_s;
    case State::Kind::settingUp:
        return u"Setting up"_s;
    case State::Kind::on:
        return u"On"_s;
    }
    // Reached only when kind holds a value outside the enum.
    return {};
}

QString detail(const State& state)
{
    switch (state.kind) {
    case State::Kind::needsAttention:
        return state.text;
    case State::Kind::off:
        return u"Your AI agent controls your Apple Home through this Mac. Leave this Mac on and plugged in."_s;
    case State::Kind::settingUp:
        return u"Getting Apple Home ready on this Mac. This takes a moment."_s;
    case State::Kind::on:
        return u"Your AI agent can control your Apple Home through this Mac."_s;
    }
    return {};
}

bool switchOn(const State& state)
{
    // The switch already stands at on during setup. With needsAttention it stands at off, even if
    // state was called with on as true.
    return state.kind == State::Kind::settingUp || state.kind == State::Kind::on;
}

bool isShown(bool alreadyOn, bool installed, bool canGet)
{
    return alreadyOn || installed || canGet;
}

QString problem(const std::optional<QString>& text, const QLocale& locale)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return setupFallback;
    const QString folded = locale.toLower(trimmed);
    // A banned word also counts inside a longer one, and a single hit drops the whole text:
    // “Helpers stopped” gives setupFallback because it contains “helper”.
    for (const QString& word : bannedWords()) {
        if (folded.contains(locale.toLower(word)))
            return setupFallback;
    }
    return trimmed;
}

} // namespace tandrel::AppleHomeRow
