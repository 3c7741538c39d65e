#include "Tandrel/Activity/ActivityLog.h"

#include "DeviceBridge/Model/PerceivedText.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>

#include <array>

namespace tandrel {

namespace {

constexpr std::array<const char*, 6> kindNames { "action", "approved", "declined", "failed", "setting", "pairing" };
constexpr auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QDateTime fromISO(const QString& text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return at;
}

struct Unreadable { };

ActivityLog::Entry entryFromJSON(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue at = object.value(QLatin1String("at"));
    const QJsonValue kind = object.value(QLatin1String("kind"));
    const QJsonValue text = object.value(QLatin1String("text"));
    if (!id.isString() || !at.isString() || !kind.isString() || !text.isString())
        throw Unreadable {};
    const auto parsedKind = ActivityLog::fromWire(kind.toString());
    ActivityLog::Entry entry { QUuid(id.toString()), fromISO(at.toString()), parsedKind.value_or(ActivityLog::Kind::action), text.toString() };
    if (entry.id.isNull() || !entry.at.isValid() || !parsedKind)
        throw Unreadable {};
    return entry;
}

QJsonObject entryToJSON(const ActivityLog::Entry& entry)
{
    return QJsonObject {
        { QLatin1String("id"), entry.id.toString(QUuid::WithoutBraces) },
        { QLatin1String("at"), entry.at.toUTC().toString(Qt::ISODateWithMs) },
        { QLatin1String("kind"), ActivityLog::toWire(entry.kind) },
        { QLatin1String("text"), entry.text },
    };
}

} // namespace

QString ActivityLog::toWire(Kind kind)
{
    return QString::fromLatin1(kindNames[size_t(kind)]);
}

std::optional<ActivityLog::Kind> ActivityLog::fromWire(const QString& text)
{
    for (size_t i = 0; i < kindNames.size(); ++i) {
        if (text == QLatin1String(kindNames[i]))
            return Kind(i);
    }
    return std::nullopt;
}

ActivityLog::ActivityLog(const QString& folder, Clock clock, QObject* parent)
    : QObject(parent)
    , m_path(QDir(folder).filePath(fileName))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    load();
}

void ActivityLog::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            throw Unreadable {};
        for (const QJsonValue& value : document.array()) {
            if (m_entries.size() == size_t(entryLimit))
                break;
            m_entries.push_back(entryFromJSON(value));
        }
    } catch (const Unreadable&) {
        m_entries.clear();
        const QString aside = m_path + QStringLiteral(".corrupt");
        QFile::remove(aside);
        if (QFile::copy(m_path, aside))
            QFile::setPermissions(aside, privateMode);
        qWarning("The activity log could not be read; it was set aside and starts empty.");
    }
}

void ActivityLog::add(Kind kind, const QString& text)
{
    // The pipeline may report from a worker; the entries belong to this object's thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, kind, text] { add(kind, text); }, Qt::QueuedConnection);
        return;
    }
    m_entries.insert(m_entries.begin(), Entry { QUuid::createUuid(), m_clock().toUTC(), kind, PerceivedText::prefix(text, textLimit) });
    if (m_entries.size() > size_t(entryLimit))
        m_entries.resize(entryLimit);
    write();
    emit entriesChanged();
}

QCoro::Task<void> ActivityLog::log(QString line)
{
    add(Kind::action, line);
    co_return;
}

void ActivityLog::clear()
{
    m_entries.clear();
    QFile::remove(m_path);
    emit entriesChanged();
}

void ActivityLog::write() const
{
    QJsonArray list;
    for (const Entry& entry : m_entries)
        list.append(entryToJSON(entry));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(privateMode);
    file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace tandrel
