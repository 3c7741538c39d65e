/*
 * Builds a QML object from text, places it in a window and lets tests find items, click, wait and
 * read pixels. Callers check the scene right after construction, because item lookups return null
 * when creation failed. Grabs and clicks run the event loop through wait, so pending events are
 * handled without the test doing it.
 */
#include "QuickScene.h"

#include "TandrelDesign/Appearance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QQmlComponent>

#include <cstdlib>

QuickScene::QuickScene(const QString& qml, int width, int height)
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&m_engine);
    component.setData(("import QtQuick\nimport TandrelDesign\n" + qml).toUtf8(), QUrl());
    m_object.reset(component.create());
    m_root = qobject_cast<QQuickItem*>(m_object.get());
    // A root that is a plain object passes this check but leaves m_root null, so the window is
    // never shown for it.
    if (!m_object)
        m_errors = component.errorString();
    if (!m_root)
        return;
    m_window.resize(width, height);
    m_root->setParentItem(m_window.contentItem());
    m_window.show();
    wait(0);
}

QuickScene::~QuickScene()
{
    // The item goes before the window that draws it.
    m_object.reset();
}

namespace {

// Through the visual tree, where a repeater's items are found too.
QQuickItem* findItem(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}

} // namespace

QQuickItem* QuickScene::item(const QString& objectName) const
{
    return m_root ? findItem(m_root, objectName) : nullptr;
}

QQuickItem* QuickScene::item(QQuickItem* within, const QString& objectName)
{
    return within ? findItem(within, objectName) : nullptr;
}

QImage QuickScene::grab()
{
    wait(0);
    return m_window.grabWindow();
}

void QuickScene::click(QQuickItem* item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        // The button state is the one after the event: left held on the press, none held on the
        // release.
        QMouseEvent event(type, at, m_window.mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &event);
    }
    wait(0);
}

void QuickScene::wait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs before the test, so wait(0) still makes one pass over pending events.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < milliseconds);
}

bool QuickScene::waitUntil(const std::function<bool()>& condition, int safetyMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the clock, so one that already holds returns true without
    // running any events.
    while (!condition()) {
        if (timer.elapsed() > safetyMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

AppearanceScope::AppearanceScope(bool dark)
{
    Appearance::instance()->setDark(dark);
}

AppearanceScope::~AppearanceScope()
{
    Appearance::instance()->setDark(false);
}

std::uint32_t rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    // For 0x102030 and 0x112830 the channels differ by 1, 8 and 0, so the result is 8.
    for (int shift : { 16, 8, 0 })
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

int lightness(std::uint32_t rgb)
{
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}
