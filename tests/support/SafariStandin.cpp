#include "SafariStandin.h"

#include "Standins.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::test {

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Inside single quotes the shell expands nothing, but a quote in the text must close the string,
// add an escaped quote and open it again: it's becomes 'it'\''s'.
QByteArray quoted(const QString& text)
{
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

} // namespace

SafariStandin::SafariStandin()
{
    // The plain listener's rule comes first: the first rule that matches a host wins.
    m_chromium = std::make_unique<Chromium>(QList<Chromium::HostRule> { { u"plain.example"_s, m_plain.port() },
        { u"*.example"_s, m_service.port() }, { u"vault.bitwarden.com"_s, m_service.port() } });
    m_devTools = std::make_unique<DevTools>(m_chromium->devToolsPort());
    writeFile(m_state.filePath(u"devtools-port"_s), QByteArray::number(m_chromium->devToolsPort()));
    // The runner passes only PATH, so the wrapper names the state folder and the JavaScript half.
    m_wrapper = m_state.filePath(u"osascript"_s);
    writeFile(m_wrapper, "#!/bin/sh\nexport TANDREL_STANDIN_STATE=" + quoted(m_state.path())
        + " TANDREL_JXA_STANDIN=" + quoted(QStringLiteral(TANDREL_JXA_STANDIN)) + "\nexec "
        + quoted(standinPath(u"osascript"_s)) + " \"$@\"\n");
    QFile::setPermissions(m_wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Writes a state.json with no windows, so the file exists before a test first sets some.
    setWindows({});
}

SafariStandin::~SafariStandin() = default;

void SafariStandin::page(const QByteArray& path, const QByteArray& html)
{
    m_service.on("GET", path, Reply { 200, html, { { "Content-Type", "text/html; charset=utf-8" } } });
    m_plain.page(path, html);
}

void SafariStandin::setWindows(const QList<Window>& windows)
{
    // The tabs of the earlier windows go first, so none outlives the state that named it.
    for (const DevTools::Page& page : m_devTools->pages())
        m_devTools->close(page.id);
    QJsonArray list;
    for (const Window& window : windows) {
        QJsonArray tabs;
        for (const QString& url : window.urls)
            tabs.append(m_devTools->open(url));
        list.append(QJsonObject { { u"id"_s, window.id }, { u"tabs"_s, tabs }, { u"current"_s, window.current } });
    }
    writeFile(m_state.filePath(u"state.json"_s), QJsonDocument(QJsonObject { { u"windows"_s, list } }).toJson());
}

QString SafariStandin::target(qint64 window, int tab) const
{
    QFile file(m_state.filePath(u"state.json"_s));
    file.open(QIODevice::ReadOnly);
    // Tabs count from 1 and the array from 0, so tab 2 reads index 1. A tab out of range gives an
    // empty string, as an unknown window does.
    for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).object().value(u"windows"_s).toArray())
        if (entry.toObject().value(u"id"_s).toInteger() == window)
            return entry.toObject().value(u"tabs"_s).toArray().at(tab - 1).toString();
    return {};
}

void SafariStandin::setOption(const QString& name, const std::optional<QString>& content)
{
    // Empty content still makes the file; only a missing value removes it.
    if (content)
        writeFile(m_state.filePath(name), content->toUtf8());
    else
        QFile::remove(m_state.filePath(name));
}

QStringList SafariStandin::log() const
{
    QFile file(m_state.filePath(u"calls.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void SafariStandin::clearLog()
{
    QFile::remove(m_state.filePath(u"calls.log"_s));
}

std::map<QString, std::optional<QString>> SafariStandin::programs() const
{
    return { { u"osascript"_s, m_wrapper } };
}

} // namespace tandrel::test
