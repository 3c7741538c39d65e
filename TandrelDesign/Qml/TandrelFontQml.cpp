#include "TandrelDesign/Qml/TandrelFontQml.h"

#include "TandrelDesign/TandrelFont.h"
#include "TandrelDesign/TandrelType.h"

namespace {

TandrelTypeRole roleNamed(const QString& name)
{
    return TandrelType::named(name).value_or(TandrelType::body);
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
    return TandrelFont::role(roleNamed(name), TandrelFont::Weight::medium, forText);
}

double TandrelFontQml::tracking(const QString& name) const
{
    return roleNamed(name).tracking;
}

QFont TandrelFontQml::display(double size) const
{
    return TandrelFont::display(size, TandrelFont::Weight::medium, TandrelFont::TextStyle::title3);
}

QFont TandrelFontQml::text(double size, const QString& weight) const
{
    const TandrelFont::TextWeight textWeight = weight == QLatin1String("medium") ? TandrelFont::TextWeight::medium
        : weight == QLatin1String("semibold")                                   ? TandrelFont::TextWeight::semibold
                                                                                : TandrelFont::TextWeight::regular;
    return TandrelFont::text(size, textWeight, TandrelFont::TextStyle::body);
}

QFont TandrelFontQml::tracked(QFont font, double tracking) const
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}
