#include "TandrelDesign/Appearance.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace {

bool startsDark()
{
    const QByteArray chosen = qgetenv("TANDREL_APPEARANCE");
    if (chosen == "dark")
        return true;
    if (chosen == "light" || !qGuiApp)
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

Appearance::Appearance()
    : m_dark(startsDark())
{
}

Appearance* Appearance::instance()
{
    static Appearance appearance;
    return &appearance;
}

Appearance* Appearance::create(QQmlEngine*, QJSEngine* engine)
{
    Appearance* appearance = instance();
    // One object for the process and every engine: no engine may delete it.
    engine->setObjectOwnership(appearance, QJSEngine::CppOwnership);
    return appearance;
}

void Appearance::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

void Appearance::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}
