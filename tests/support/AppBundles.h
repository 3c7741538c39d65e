#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <optional>

namespace tandrel::test {

// An app bundle folder whose information list holds the identifier (nested keys before it, as real
// lists have), or no identifier at all.
inline bool writeAppBundle(const QString& bundlePath, const std::optional<QString>& bundleId)
{
    if (!QDir().mkpath(bundlePath + QStringLiteral("/Contents")))
        return false;
    QString list = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>CFBundleDocumentTypes</key>\n  <array><dict><key>CFBundleIdentifier</key><string>nested.not.this</string></dict></array>\n"
        "  <key>CFBundleName</key>\n  <string>Bundle</string>\n");
    if (bundleId)
        list += QStringLiteral("  <key>CFBundleIdentifier</key>\n  <string>%1</string>\n").arg(bundleId->toHtmlEscaped());
    list += QStringLiteral("</dict>\n</plist>\n");
    QFile file(bundlePath + QStringLiteral("/Contents/Info.plist"));
    return file.open(QIODevice::WriteOnly) && file.write(list.toUtf8()) > 0;
}

} // namespace tandrel::test
