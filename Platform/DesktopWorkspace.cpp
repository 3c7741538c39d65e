#include "Platform/DesktopWorkspace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tandrel {

const QString DesktopWorkspace::fileName = QStringLiteral("desktop.json");

namespace {

// Why the description does not read, as one sentence.
struct Fault : std::runtime_error {
    explicit Fault(const QString& reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

qint64 pidOf(const QJsonValue& value, const QString& where)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 9.0e15 || std::floor(number) != number)
        throw Fault(QStringLiteral("%1 is not a process id").arg(where));
    return qint64(number);
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Fault(QStringLiteral("“%1” of %2 is not a text").arg(key, where));
    return value.toString();
}

template <class E>
E choice(const QJsonObject& object, const QString& key, const QString& where, E fallback,
    std::initializer_list<std::pair<const char*, E>> names)
{
    const auto text = optionalText(object, key, where);
    if (!text)
        return fallback;
    for (const auto& [name, value] : names) {
        if (*text == QLatin1String(name))
            return value;
    }
    throw Fault(QStringLiteral("“%1” of %2 is not one of its words").arg(key, where));
}

} // namespace

struct DesktopWorkspace::Desktop {
    bool trusted = true;
    std::optional<qint64> frontmost;
    std::map<QString, QString> globalDefaults;
    std::vector<Running> running;
};

DesktopWorkspace::DesktopWorkspace(const QString& dataFolder, const QString& home)
    : m_folders {
        dataFolder + QStringLiteral("/Applications"),
        dataFolder + QStringLiteral("/System/Applications"),
        dataFolder + QStringLiteral("/System/Applications/Utilities"),
        dataFolder + QStringLiteral("/Applications/Utilities"),
        home + QStringLiteral("/Applications"),
    }
{
    const QString path = QDir(dataFolder).filePath(fileName);
    if (!QFile::exists(path))
        return;
    try {
        Desktop desktop = read(path);
        m_trusted = desktop.trusted;
        m_frontmost = desktop.frontmost;
        m_globalDefaults = std::move(desktop.globalDefaults);
        m_running = std::move(desktop.running);
    } catch (const Fault& fault) {
        std::fprintf(stderr, "The desktop “%s” is not used: %s.\n", qPrintable(path), fault.what());
    }
}

std::shared_ptr<DesktopWorkspace> DesktopWorkspace::ofThisProcess()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::make_shared<DesktopWorkspace>(data + QStringLiteral("/tandrel-platform"), QDir::homePath());
}

DesktopWorkspace::Desktop DesktopWorkspace::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Fault(QStringLiteral("it could not be read (%1)").arg(file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Fault(QStringLiteral("it is not JSON (%1)").arg(parseError.errorString()));
    if (!document.isObject())
        throw Fault(QStringLiteral("it is not a JSON object"));
    const QJsonObject top = document.object();

    Desktop desktop;
    if (const QJsonValue trusted = top.value(QStringLiteral("trusted")); !trusted.isUndefined()) {
        if (!trusted.isBool())
            throw Fault(QStringLiteral("“trusted” is not true or false"));
        desktop.trusted = trusted.toBool();
    }
    if (const QJsonValue front = top.value(QStringLiteral("frontmost")); !front.isUndefined() && !front.isNull())
        desktop.frontmost = pidOf(front, QStringLiteral("“frontmost”"));

    if (const QJsonValue defaults = top.value(QStringLiteral("globalDefaults")); !defaults.isUndefined()) {
        if (!defaults.isObject())
            throw Fault(QStringLiteral("“globalDefaults” is not an object"));
        const QJsonObject values = defaults.toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Only texts are read from the global domain; other values are there but not a text.
            if (it.value().isString())
                desktop.globalDefaults[it.key()] = it.value().toString();
        }
    }

    const QJsonValue apps = top.value(QStringLiteral("apps"));
    if (!apps.isUndefined() && !apps.isArray())
        throw Fault(QStringLiteral("“apps” is not a list"));
    QSet<qint64> pids;
    const QJsonArray list = apps.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("app %1").arg(i + 1);
        if (!list[i].isObject())
            throw Fault(where + QStringLiteral(" is not an object"));
        const QJsonObject object = list[i].toObject();
        if (!object.contains(QStringLiteral("pid")))
            throw Fault(where + QStringLiteral(" has no “pid”"));
        Running running;
        running.app.pid = pidOf(object.value(QStringLiteral("pid")), QStringLiteral("the “pid” of ") + where);
        if (pids.contains(running.app.pid))
            throw Fault(QStringLiteral("the pid %1 is given twice").arg(running.app.pid));
        pids.insert(running.app.pid);
        running.app.name = optionalText(object, QStringLiteral("name"), where);
        running.app.bundleId = optionalText(object, QStringLiteral("bundleId"), where);
        running.app.activationPolicy = choice(object, QStringLiteral("activationPolicy"), where, ActivationPolicy::regular,
            { { "regular", ActivationPolicy::regular }, { "accessory", ActivationPolicy::accessory },
                { "prohibited", ActivationPolicy::prohibited } });
        running.onQuit = choice(object, QStringLiteral("onQuit"), where, OnQuit::quits,
            { { "quits", OnQuit::quits }, { "staysOpen", OnQuit::staysOpen }, { "refuses", OnQuit::refuses } });
        desktop.running.push_back(std::move(running));
    }
    return desktop;
}

std::vector<Workspace::App> DesktopWorkspace::runningApps() const
{
    const std::lock_guard lock(m_lock);
    std::vector<App> apps;
    apps.reserve(m_running.size());
    for (const Running& running : m_running)
        apps.push_back(running.app);
    return apps;
}

std::optional<qint64> DesktopWorkspace::frontmostPid() const
{
    const std::lock_guard lock(m_lock);
    const bool stillRuns = std::any_of(m_running.begin(), m_running.end(),
        [this](const Running& running) { return running.app.pid == m_frontmost; });
    return stillRuns ? m_frontmost : std::nullopt;
}

bool DesktopWorkspace::terminate(qint64 pid)
{
    const std::lock_guard lock(m_lock);
    const auto found = std::find_if(m_running.begin(), m_running.end(), [pid](const Running& running) { return running.app.pid == pid; });
    if (found == m_running.end())
        return true;
    switch (found->onQuit) {
    case OnQuit::refuses:
        return false;
    case OnQuit::staysOpen:
        return true;
    case OnQuit::quits:
        m_running.erase(found);
        return true;
    }
    return true;
}

bool DesktopWorkspace::isTrusted() const
{
    return m_trusted;
}

std::optional<QString> DesktopWorkspace::globalDefault(const QString& key) const
{
    const auto found = m_globalDefaults.find(key);
    return found == m_globalDefaults.end() ? std::nullopt : std::optional(found->second);
}

QStringList DesktopWorkspace::applicationFolders() const
{
    return m_folders;
}

std::optional<QString> DesktopWorkspace::applicationPath(const QString& bundleId) const
{
    for (const QString& folder : m_folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({ QStringLiteral("*.app") }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (bundleIdentifier(path) == bundleId)
                return path;
        }
    }
    return std::nullopt;
}

} // namespace tandrel
