/*
 * Adapts the design's models to types that QML can hold: numbers, texts, lists and maps. The QML
 * classes hold no data of their own, so a call converts its arguments, asks the model and converts
 * the answer. Risks and biometry kinds arrive as raw values and pass through ofRisk() or
 * ofBiometry(), which turn them back into the model's type before reading from it. Sources,
 * abilities and capability labels leave as maps, and tones leave as the names that toneName()
 * gives.
 */
#include "TandrelDesign/Qml/TandrelModelsQml.h"

#include "TandrelDesign/Models/BiometryProbe.h"
#include "TandrelDesign/Models/TandrelAbility.h"
#include "TandrelDesign/Models/TandrelAppConnect.h"
#include "TandrelDesign/Models/TandrelBiometry.h"
#include "TandrelDesign/Models/TandrelCapability.h"
#include "TandrelDesign/Models/TandrelRelativeDate.h"
#include "TandrelDesign/Models/TandrelRisk.h"
#include "TandrelDesign/Models/TandrelSource.h"
#include "TandrelDesign/TandrelColor.h"

namespace {

// Runs read only when raw is a known risk, so the readers passed in never have to handle an
// unknown one; any other number yields a null QString.
template <typename Read> QString ofRisk(int raw, Read read)
{
    const std::optional<TandrelRisk> risk = TandrelRiskInfo::fromRaw(raw);
    return risk ? read(*risk) : QString();
}

// The same guard as ofRisk(), keyed by text instead of by number.
template <typename Read> QString ofBiometry(const QString& raw, Read read)
{
    const std::optional<TandrelBiometry> biometry = TandrelBiometryInfo::fromRaw(raw);
    return biometry ? read(*biometry) : QString();
}

// The keys are the property names QML reads. Renaming one still compiles here, but the QML that
// uses the old name then gets undefined.
QVariantMap toMap(const TandrelSource& source)
{
    return { { QStringLiteral("id"), source.id }, { QStringLiteral("name"), source.name },
        { QStringLiteral("symbol"), source.symbol }, { QStringLiteral("reach"), TandrelSource::toRaw(source.reach) } };
}

} // namespace

// Gives raw numbers because those are what title(), symbol(), explanation() and tone() take back.
QVariantList TandrelRiskQml::allCases() const
{
    QVariantList cases;
    for (TandrelRisk risk : TandrelRiskInfo::allCases)
        cases.append(TandrelRiskInfo::rawValue(risk));
    return cases;
}

QString TandrelRiskQml::title(int risk) const
{
    return ofRisk(risk, TandrelRiskInfo::title);
}

QString TandrelRiskQml::symbol(int risk) const
{
    return ofRisk(risk, TandrelRiskInfo::symbol);
}

QString TandrelRiskQml::explanation(int risk) const
{
    return ofRisk(risk, TandrelRiskInfo::explanation);
}

QString TandrelRiskQml::tone(int risk) const
{
    // The model's tone is an enum, so it needs a lambda to become a name. An unknown risk gives an
    // empty text here, not "neutral".
    return ofRisk(risk, [](TandrelRisk known) { return toneName(TandrelRiskInfo::tone(known)); });
}

QString TandrelBiometryQml::current() const
{
    // The raw text returned here is the form that name(), symbol() and approveTitle() expect.
    return TandrelBiometryInfo::rawValue(TandrelBiometryInfo::current());
}

QString TandrelBiometryQml::name(const QString& biometry) const
{
    return ofBiometry(biometry, TandrelBiometryInfo::name);
}

QString TandrelBiometryQml::symbol(const QString& biometry) const
{
    return ofBiometry(biometry, TandrelBiometryInfo::symbol);
}

QString TandrelBiometryQml::approveTitle(const QString& biometry) const
{
    return ofBiometry(biometry, TandrelBiometryInfo::approveTitle);
}

QVariantList TandrelSourceQml::all() const
{
    QVariantList sources;
    for (const TandrelSource& source : TandrelSource::all())
        sources.append(toMap(source));
    return sources;
}

QVariantMap TandrelSourceQml::named(const QString& id) const
{
    // The first source with exactly this id wins; without a match the map has no keys.
    for (const TandrelSource& source : TandrelSource::all())
        if (source.id == id)
            return toMap(source);
    return {};
}

QVariantList TandrelAbilityQml::list(const QStringList& scopes) const
{
    QVariantList abilities;
    for (const TandrelAbility& ability : TandrelAbility::list(scopes))
        abilities.append(
            QVariantMap { { QStringLiteral("symbol"), ability.symbol }, { QStringLiteral("text"), ability.text } });
    return abilities;
}

QString TandrelAppConnectQml::codeWarning() const
{
    return TandrelAppConnect::codeWarning();
}

QString TandrelAppConnectQml::allowTitle(const QString& client) const
{
    return TandrelAppConnect::allowTitle(client);
}

QString TandrelAppConnectQml::matchText(int number) const
{
    return TandrelAppConnect::matchText(number);
}

QString TandrelAppConnectQml::connectedText(const QString& client, bool deviceOnly, const QString& deviceName) const
{
    return TandrelAppConnect::connectedText(client, deviceOnly, deviceName);
}

QVariantMap TandrelCapabilityQml::label(const QString& kind, const QString& text) const
{
    using Kind = TandrelCapability::Kind;
    // The comparison is exact and case-sensitive, and whatever does not match falls to
    // unavailable: "RunsNow" is treated as unavailable, not as runsNow.
    const Kind known = kind == QLatin1String("runsNow") ? Kind::runsNow
        : kind == QLatin1String("needsTap")             ? Kind::needsTap
                                                        : Kind::unavailable;
    const TandrelCapability::Label label = TandrelCapability { known, text }.label();
    return { { QStringLiteral("text"), label.text }, { QStringLiteral("tone"), toneName(label.tone) } };
}

QString TandrelRelativeDateQml::text(const QDateTime& moment, const QDateTime& now) const
{
    // The caller supplies now, so a QML binding recomputes the text when the now it passes
    // changes.
    return TandrelRelativeDate::text(moment, now);
}
