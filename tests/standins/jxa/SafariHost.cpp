/*
 * Keeps the windows, options and call log as files in the state folder and passes everything about
 * a tab's page on to DevTools. The window list is not cached: state() reads the file each time and
 * save() replaces it whole, so a change means reading, editing and saving the full text.
 */
#include "SafariHost.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened reads as empty, which the callers treat as nothing stored yet.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The port is read once, here, so its file must be written before the host is made. Missing or
// unreadable digits give port 0.
SafariHost::SafariHost(const QString& stateFolder)
    : m_folder(stateFolder)
    , m_devTools(quint16(contentOf(QDir(stateFolder).filePath(u"devtools-port"_s)).trimmed().toUInt()))
{
}

QString SafariHost::state() const
{
    const QByteArray text = contentOf(m_folder.filePath(u"state.json"_s));
    return text.isEmpty() ? u"{\"windows\":[]}"_s : QString::fromUtf8(text);
}

void SafariHost::save(const QString& state) const
{
    // QSaveFile replaces the old file only at commit(), so a failed write leaves the earlier state
    // intact.
    QSaveFile file(m_folder.filePath(u"state.json"_s));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(state.toUtf8());
        file.commit();
    }
}

QJSValue SafariHost::option(const QString& name) const
{
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QJSValue(QJSValue::UndefinedValue);
    // An empty option file gives an empty string, which is distinct from undefined.
    return QJSValue(QString::fromUtf8(file.readAll()).trimmed());
}

void SafariHost::log(const QString& line) const
{
    QFile file(m_folder.filePath(u"calls.log"_s));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

QJSValue SafariHost::url(const QString& target) const
{
    const auto page = m_devTools.page(target);
    if (!page)
        return QJSValue(QJSValue::UndefinedValue);
    return QJSValue(page->url == u"about:blank"_s ? QString() : page->url);
}

QString SafariHost::title(const QString& target) const
{
    const auto page = m_devTools.page(target);
    return page && page->url != u"about:blank"_s ? page->title : QString();
}

void SafariHost::navigate(const QString& target, const QString& url) const
{
    m_devTools.navigate(target, url);
}

QString SafariHost::newTab(const QString& url) const
{
    return m_devTools.open(url);
}

QString SafariHost::evaluate(const QString& target, const QString& code) const
{
    QJsonObject answer;
    try {
        // Code sent to a page that is still loading could meet a half-built document.
        m_devTools.waitUntilComplete(target);
        answer.insert(u"value"_s, m_devTools.evaluate(target, code));
    } catch (const tandrel::test::DevTools::Error& error) {
        answer.insert(u"error"_s, QString::fromStdString(error.what()));
    }
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
