/*
 * Loads a script by name from the Qt resources as UTF-8; a missing one is a build mistake, hence
 * std::logic_error.
 */
#include "MacKit/Safari/SafariResource.h"

#include <QFile>

#include <stdexcept>

namespace tandrel {

QString safariResource(const QString& name)
{
    QFile file(QStringLiteral(":/tandrel/safari/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("the Safari script " + name.toStdString() + " is not built into the program");
    return QString::fromUtf8(file.readAll());
}

} // namespace tandrel
