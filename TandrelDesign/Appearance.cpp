#include "TandrelDesign/Appearance.h"

#include "TandrelDesign/DesktopAnimations.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

#include <optional>

namespace {

// The appearance TANDREL_APPEARANCE fixes; none when it names neither. Read at each palette change,
// so that a test may lift it for a while.
std::optional<bool> fixedDark()
{
    const QByteArray chosen = qgetenv("TANDREL_APPEARANCE");
    if (chosen == "dark")
        return true;
    if (chosen == "light")
        return false;
    return std::nullopt;
}

bool paletteIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

Appearance::Appearance()
{
    if (const std::optional<bool> fixed = fixedDark())
        m_dark = *fixed;
    else
        m_dark = qGuiApp && paletteIsDark();
    if (qGuiApp) {
        qGuiApp->installEventFilter(this);
        followDesktopAnimations();
    }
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

void Appearance::followDesktopAnimations()
{
    // Owned by the application, so it goes with it, before the process's statics.
    auto* animations = new DesktopAnimations(qGuiApp);
    const auto read = [this, animations] {
        if (const std::optional<bool> enabled = animations->enabled())
            setReduceMotion(!*enabled);
    };
    connect(animations, &DesktopAnimations::changed, this, read);
    read();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && !fixedDark())
        setDark(paletteIsDark());
    return QObject::eventFilter(watched, event);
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
