#include "Platform/AutostartEntry.h"

#include "Platform/DesktopEntry.h"

#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

AutostartEntry::AutostartEntry(QString folder, Entry entry)
    : m_folder(std::move(folder))
    , m_entry(std::move(entry))
{
}

QString AutostartEntry::folderOfThisProcess()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
}

QString AutostartEntry::path() const
{
    return m_folder + u'/' + m_entry.fileName;
}

bool AutostartEntry::isRegistered() const
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path());
    return entry && entry->value(u"Hidden"_s) != u"true"_s;
}

void AutostartEntry::registerItem()
{
    QStringList exec { DesktopEntry::execArgument(m_entry.program) };
    for (const QString& argument : m_entry.arguments)
        exec << DesktopEntry::execArgument(argument);
    DesktopEntry::writeApplication(path(), m_entry.name, exec);
}

void AutostartEntry::unregisterItem()
{
    if (QFile::exists(path()) && !QFile::remove(path()))
        throw std::runtime_error("the autostart entry could not be removed");
}

QUrl AutostartEntry::managementPage() const
{
    return QUrl::fromLocalFile(m_folder);
}

} // namespace tandrel
