/*
 * Carries out the helper's requests on a desktop by passing them to the autostart entry, the URL
 * opener and the say callback given at construction.
 */
#include "TandrelHome/DesktopHelperHost.h"

#include "HomeHelperKit/HelperLink.h"
#include "Platform/AutostartEntry.h"
#include "Platform/UrlOpener.h"

#include <QSysInfo>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

DesktopHelperHost::DesktopHelperHost(std::shared_ptr<UrlOpener> opener, QString program, QString autostartFolder, Say say)
    : m_opener(std::move(opener))
    , m_program(std::move(program))
    , m_autostartFolder(std::move(autostartFolder))
    , m_say(std::move(say))
{
}

QString DesktopHelperHost::autostartFolderOfThisProcess()
{
    return AutostartEntry::folderOfThisProcess();
}

QString DesktopHelperHost::loginItemPath() const
{
    return loginItem().path();
}

// Built anew from the same fields on each call, so the path reported, registering and
// unregistering all address one entry.
AutostartEntry DesktopHelperHost::loginItem() const
{
    return AutostartEntry(m_autostartFolder, { HelperLink::desktopEntry(), u"Tandrel Home"_s, m_program, {} });
}

QString DesktopHelperHost::deviceName() const
{
    return QSysInfo::machineHostName();
}

void DesktopHelperHost::setLoginItem(bool on)
{
    if (on)
        loginItem().registerItem();
    else
        loginItem().unregisterItem();
}

void DesktopHelperHost::setRunning(bool running)
{
    m_say(running ? u"Apple Home control runs."_s : u"Apple Home control stopped."_s);
}

void DesktopHelperHost::open(const QUrl& url)
{
    // The caller gets no result: a failed open is only said, naming the scheme and not the whole
    // link.
    if (!m_opener->open(url, UrlOpener::Mode::background))
        m_say(u"Couldn't open a link to Tandrel: no program takes “"_s + url.scheme() + u"” links."_s);
}

} // namespace tandrel
