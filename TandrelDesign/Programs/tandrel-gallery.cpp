#include "TandrelDesign/Gallery/GalleryRenderer.h"

#include <QGuiApplication>

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

// Writes the catalogue in both appearances as gallery-light.png and gallery-dark.png, into the
// folder named first, or the build folder.
int main(int argc, char** argv)
{
    // No display is needed, nor wanted: the pictures are drawn offscreen with the software renderer.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TANDREL_GALLERY_FOLDER);
    try {
        for (const QString& path : GalleryRenderer::write(folder))
            std::printf("%s\n", qPrintable(path));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "tandrel-gallery: %s\n", error.what());
        return 1;
    }
    return 0;
}
