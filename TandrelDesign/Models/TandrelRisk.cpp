/*
 * Answers questions about a risk from one constant table, with the enum's number as the row index.
 * The accessors share that lookup and differ in the column they return; the two wording columns
 * are translated on the way out. Integers from outside come in through a range check.
 */
#include "TandrelDesign/Models/TandrelRisk.h"

#include <QCoreApplication>

namespace TandrelRiskInfo {

namespace {

struct Row {
    // Kept as the untranslated source text, since the table is built at compile time; title()
    // looks up the translation at each call, so it follows the language installed then.
    const char* title;
    const char* symbol;
    TandrelTone tone;
    // False in both the first and the last row, so a risk that does not ask may still be blocked:
    // read isBlocked too.
    bool asks;
    bool needsBiometrics;
    bool isBlocked;
    AlwaysAllow alwaysAllow;
    const char* explanation;
};

// In raw order.
constexpr std::array<Row, 5> rows{{
    {QT_TRANSLATE_NOOP("TandrelRisk", "Reads only"), "eye", TandrelTone::neutral, false, false, false,
     AlwaysAllow::none, QT_TRANSLATE_NOOP("TandrelRisk", "Your AI agent can do this without asking.")},
    {QT_TRANSLATE_NOOP("TandrelRisk", "Makes a change"), "slider.horizontal.3", TandrelTone::accent, true, false, false,
     AlwaysAllow::full, QT_TRANSLATE_NOOP("TandrelRisk", "Asks first unless you always allow it.")},
    {QT_TRANSLATE_NOOP("TandrelRisk", "Sends or deletes"), "paperplane", TandrelTone::warn, true, true, false,
     AlwaysAllow::narrow,
     QT_TRANSLATE_NOOP("TandrelRisk", "Always asks, and needs Face ID, Touch ID or your passcode.")},
    {QT_TRANSLATE_NOOP("TandrelRisk", "Security"), "lock.shield", TandrelTone::warn, true, true, false,
     AlwaysAllow::none,
     QT_TRANSLATE_NOOP("TandrelRisk", "Asks every time, and needs Face ID, Touch ID or your passcode.")},
    {QT_TRANSLATE_NOOP("TandrelRisk", "Never allowed"), "nosign", TandrelTone::danger, false, false, true,
     AlwaysAllow::none, QT_TRANSLATE_NOOP("TandrelRisk", "Tandrel never does this, even if you approve.")},
}};

const Row& row(TandrelRisk risk)
{
    // No range check here: risk must be one of the five named values, as fromRaw() ensures.
    return rows[size_t(risk)];
}

} // namespace

std::optional<TandrelRisk> fromRaw(int raw)
{
    // With five rows 0 to 4 pass, while -1 and 5 give nullopt. The bound follows the table, so a
    // new risk needs its row too.
    if (raw < 0 || raw >= int(rows.size()))
        return std::nullopt;
    return TandrelRisk(raw);
}

int rawValue(TandrelRisk risk)
{
    return int(risk);
}

QString title(TandrelRisk risk)
{
    return QCoreApplication::translate("TandrelRisk", row(risk).title);
}

QString symbol(TandrelRisk risk)
{
    return QLatin1String(row(risk).symbol);
}

QString explanation(TandrelRisk risk)
{
    return QCoreApplication::translate("TandrelRisk", row(risk).explanation);
}

TandrelTone tone(TandrelRisk risk)
{
    return row(risk).tone;
}

bool asks(TandrelRisk risk)
{
    return row(risk).asks;
}

bool needsBiometrics(TandrelRisk risk)
{
    return row(risk).needsBiometrics;
}

bool isBlocked(TandrelRisk risk)
{
    return row(risk).isBlocked;
}

AlwaysAllow alwaysAllow(TandrelRisk risk)
{
    return row(risk).alwaysAllow;
}

} // namespace TandrelRiskInfo
