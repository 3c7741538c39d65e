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
