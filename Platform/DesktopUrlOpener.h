#pragma once

#include "Platform/UrlOpener.h"

#include <QStringList>

namespace tandrel {

// The desktop's opener. A scheme's handler is the first existing entry that a mimeapps.list names as
// the default for "x-scheme-handler/SCHEME" (the XDG config folders first, then each data folder's
// applications/), else the first entry in the applications folders whose MimeType lists it. Its Exec
// runs detached and without a shell, the URL in one argument. A URL whose scheme has no handler goes
// to xdg-open when that is on the PATH.
class DesktopUrlOpener : public UrlOpener {
public:
    // The XDG folders of this process.
    DesktopUrlOpener();
    // Folders in the order they are searched; applications/ is looked for under each data folder.
    DesktopUrlOpener(QStringList configFolders, QStringList dataFolders);

    bool open(const QUrl& url, Mode mode) override;
    std::optional<QString> applicationFor(const QUrl& url) const override;

    // An Exec line split as the desktop-entry format quotes it, its field codes for a URL (%u, %U,
    // %f, %F) replaced by the URL and the others dropped. Empty when the line cannot be split.
    static QStringList command(const QString& exec, const QString& url);

private:
    // The entry's file for a desktop-file id; empty when there is none.
    QString entryPath(const QString& id) const;

    QStringList m_configFolders;
    QStringList m_dataFolders;
};

} // namespace tandrel
