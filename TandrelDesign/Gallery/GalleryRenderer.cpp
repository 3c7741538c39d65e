/*
 * Loads the catalogue component in an engine of its own, sizes a window to the page's full content
 * height and grabs it as an image. write does this once per appearance and saves both pictures.
 * The appearance is shared by the whole process, so render changes it for the length of one
 * picture and then restores it.
 */
#include "TandrelDesign/Gallery/GalleryRenderer.h"

#include "TandrelDesign/Appearance.h"
#include "TandrelDesign/TandrelFont.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>

namespace GalleryRenderer {

namespace {

// Lets the page lay itself out and its pieces paint.
void settle()
{
    // Events are handled at least once, and for no less than 50 ms in all.
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < 50);
}

} // namespace

QImage render(bool dark, int width)
{
    TandrelFont::registerFonts();
    Appearance* appearance = Appearance::instance();
    const bool wasDark = appearance->dark();
    appearance->setDark(dark);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import TandrelDesign\nTandrelCatalog {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto* page = qobject_cast<QQuickItem*>(object.get());
    if (!page) {
        // The exception skips the restore at the end, so it is done here too.
        appearance->setDark(wasDark);
        throw std::runtime_error("The catalogue did not load: " + component.errorString().toStdString());
    }
    QQuickWindow window;
    page->setParentItem(window.contentItem());
    page->setWidth(width);
    // Rounded up so that the last row is not cut: 1203.2 becomes 1204.
    const int height = int(std::ceil(page->property("contentHeight").toDouble()));
    page->setHeight(height);
    window.resize(width, height);
    window.show();
    settle();
    QImage image = window.grabWindow();
    // The page goes before the appearance is restored, so its colours are not worked out again for
    // nothing.
    object.reset();
    appearance->setDark(wasDark);
    return image;
}

QStringList write(const QString& folder, int width)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("The folder " + folder.toStdString() + " cannot be made.");
    QStringList written;
    for (const bool dark : { false, true }) {
        const QString path
            = QDir(folder).filePath(dark ? QStringLiteral("gallery-dark.png") : QStringLiteral("gallery-light.png"));
        // If the dark picture fails, the light one is already in the folder.
        if (!render(dark, width).save(path))
            throw std::runtime_error("The picture " + path.toStdString() + " cannot be written.");
        written.append(path);
    }
    return written;
}

} // namespace GalleryRenderer
