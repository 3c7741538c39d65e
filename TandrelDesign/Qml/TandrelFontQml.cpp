/*
 * Lets QML ask for the design's fonts by plain strings. The helpers turn the names of roles,
 * weights and styles into TandrelFont's own types, and the methods pass the results on to
 * TandrelFont, which makes the fonts. An unknown name is not an error: each helper falls back to a
 * default, so a misspelt name shows up only as an unexpected font.
 */
#include "TandrelDesign/Qml/TandrelFontQml.h"

#include "TandrelDesign/TandrelFont.h"
#include "TandrelDesign/TandrelType.h"

#include <QHash>

namespace {

TandrelTypeRole roleNamed(const QString& name)
{
    return TandrelType::named(name).value_or(TandrelType::body);
}

TandrelFont::TextWeight textWeightNamed(const QString& weight)
{
    // Only these two exact spellings are tested; others, such as "bold", "Medium" or an empty
    // string, end up as regular.
    if (weight == QLatin1String("medium"))
        return TandrelFont::TextWeight::medium;
    if (weight == QLatin1String("semibold"))
        return TandrelFont::TextWeight::semibold;
    return TandrelFont::TextWeight::regular;
}

TandrelFont::TextStyle textStyleNamed(const QString& style)
{
    using TandrelFont::TextStyle;
    // Built on the first call and reused. The keys are case-sensitive, so "title2" is found but
    // "Title2" falls back to body, and a new text style has to be added here before QML can name
    // it.
    static const QHash<QString, TextStyle> styles{
        {QStringLiteral("largeTitle"), TextStyle::largeTitle}, {QStringLiteral("title"), TextStyle::title},
        {QStringLiteral("title2"), TextStyle::title2},         {QStringLiteral("title3"), TextStyle::title3},
        {QStringLiteral("headline"), TextStyle::headline},     {QStringLiteral("subheadline"), TextStyle::subheadline},
        {QStringLiteral("body"), TextStyle::body},             {QStringLiteral("callout"), TextStyle::callout},
        {QStringLiteral("footnote"), TextStyle::footnote},     {QStringLiteral("caption"), TextStyle::caption},
        {QStringLiteral("caption2"), TextStyle::caption2}};
    return styles.value(style, TextStyle::body);
}

} // namespace

QFont TandrelFontQml::title() const
{
    return TandrelFont::title();
}

QFont TandrelFontQml::headline() const
{
    return TandrelFont::headline();
}

QFont TandrelFontQml::callout() const
{
    return TandrelFont::callout();
}

QFont TandrelFontQml::caption() const
{
    return TandrelFont::caption();
}

QFont TandrelFontQml::button() const
{
    return TandrelFont::button();
}

QFont TandrelFontQml::role(const QString& name, const QString& forText) const
{
    // The weight is fixed at medium; the caller picks only the role and the text.
    return TandrelFont::role(roleNamed(name), TandrelFont::Weight::medium, forText);
}

double TandrelFontQml::tracking(const QString& name) const
{
    // Goes through the same lookup as role, so for an unknown name both the font and the spacing
    // are the body's.
    return roleNamed(name).tracking;
}

QFont TandrelFontQml::display(double size) const
{
    return TandrelFont::display(size, TandrelFont::Weight::medium, TandrelFont::TextStyle::title3);
}

QFont TandrelFontQml::text(double size, const QString& weight) const
{
    return TandrelFont::text(size, textWeightNamed(weight), TandrelFont::TextStyle::body);
}

QFont TandrelFontQml::style(const QString& style, const QString& weight, const QString& forText) const
{
    return TandrelFont::style(textStyleNamed(style), textWeightNamed(weight), forText);
}

QFont TandrelFontQml::mono(const QString& style) const
{
    return TandrelFont::mono(textStyleNamed(style));
}

QFont TandrelFontQml::semibold(QFont font) const
{
    // The parameter is a copy, so the caller's font keeps its weight.
    return TandrelFont::semibold(font);
}

QFont TandrelFontQml::tracked(QFont font, double tracking) const
{
    // Absolute spacing adds this many pixels after each character, so 0 leaves the text as it is;
    // percentage spacing would need 100 for that.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}
