#include "TandrelHome/DesktopHelperHost.h"

#include "HomeHelperKit/HelperLink.h"
#include "Platform/UrlOpener.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// The program path quoted as an Exec argument.
QString quoted(const QString& program)
{
    QString text = program;
    for (const QString special : { u"\\"_s, u"\""_s, u"`"_s, u"$"_s })
        text.replace(special, u'\\' + special);
    // The entry's own string escaping doubles each backslash once more.
    text.replace(u"\\"_s, u"\\\\"_s);
    return u'"' + text + u'"';
}

} // namespace

DesktopHelperHost::DesktopHelperHost(std::shared_ptr<UrlOpener> opener, QString program, QString autostartFolder, Say say)
    : m_opener(std::move(opener))
    , m_program(std::move(program))
    , m_autostartFolder(std::move(autostartFolder))
    , m_say(std::move(say))
{
}

QString DesktopHelperHost::autostartFolderOfThisProcess()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
}

QString DesktopHelperHost::loginItemPath() const
{
    return m_autostartFolder + u'/' + HelperLink::desktopEntry();
}

QString DesktopHelperHost::deviceName() const
{
    return QSysInfo::machineHostName();
}

void DesktopHelperHost::setLoginItem(bool on)
{
    const QString path = loginItemPath();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error("the login item could not be removed");
        return;
    }
    if (!QDir().mkpath(m_autostartFolder))
        throw std::runtime_error("the autostart folder could not be made");
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Tandrel Home\nExec=" + quoted(m_program).toUtf8()
        + "\nX-GNOME-Autostart-enabled=true\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
        throw std::runtime_error("the login item could not be written");
}

void DesktopHelperHost::setRunning(bool running)
{
    m_say(running ? u"Apple Home control runs."_s : u"Apple Home control stopped."_s);
}

void DesktopHelperHost::open(const QUrl& url)
{
    if (!m_opener->open(url, UrlOpener::Mode::background))
        m_say(u"Couldn't open a link to Tandrel: no program takes “"_s + url.scheme() + u"” links."_s);
}

} // namespace tandrel
