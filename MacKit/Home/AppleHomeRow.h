#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// What the Apple Home row shows for the switch's state: the status word, the detail, the switch's
// position, and an error text made fit to show.
namespace AppleHomeRow {

struct State {
    enum class Kind { needsAttention, off, settingUp, on };
    Kind kind = Kind::off;
    // The problem shown; only for needsAttention.
    QString text;

    static State needsAttention(const QString& text) { return { Kind::needsAttention, text }; }
    static State off() { return { Kind::off, {} }; }
    static State settingUp() { return { Kind::settingUp, {} }; }
    static State on() { return { Kind::on, {} }; }
    bool operator==(const State&) const = default;
};

// Words an error shown to the person may not carry: it would name a part they never installed by
// that name.
const QStringList& bannedWords();
extern const QString setupFallback;

// Working wins over a problem, and a problem over on: a switch that is on with an error shows it.
State state(bool on, bool working, const std::optional<QString>& problem);
QString label(const State& state);
QString detail(const State& state);
bool switchOn(const State& state);
bool isShown(bool alreadyOn, bool installed, bool canGet);
// The text trimmed; setupFallback when it is empty or holds a banned word in any case of `locale`.
QString problem(const std::optional<QString>& text, const QLocale& locale = QLocale());

} // namespace AppleHomeRow

} // namespace tandrel
