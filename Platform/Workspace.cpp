#include "Platform/Workspace.h"

#include <QFile>
#include <QXmlStreamReader>

namespace tandrel {

std::optional<QString> Workspace::bundleIdentifier(const QString& bundlePath)
{
    QFile file(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The top dictionary alternates a key and its value; nested dictionaries are passed over whole.
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement() || xml.name() != u"dict")
        return std::nullopt;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key") {
            xml.skipCurrentElement();
            continue;
        }
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement())
            break;
        if (key == u"CFBundleIdentifier") {
            if (xml.name() != u"string")
                return std::nullopt;
            const QString identifier = xml.readElementText();
            if (xml.hasError() || identifier.isEmpty())
                return std::nullopt;
            return identifier;
        }
        xml.skipCurrentElement();
    }
    return std::nullopt;
}

} // namespace tandrel
