#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Draws the component catalogue offscreen, sized to its whole page, for people to look at.
namespace GalleryRenderer {

inline constexpr int pageWidth = 720;

// The whole page in one appearance; the appearance the process had is put back afterwards.
QImage render(bool dark, int width = pageWidth);
// gallery-light.png and gallery-dark.png in the folder; answers the files written, or throws
// std::runtime_error with the reason.
QStringList write(const QString& folder, int width = pageWidth);

} // namespace GalleryRenderer
