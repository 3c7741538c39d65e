#include "Tandrel/Activity/ActivityLog.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <array>

namespace tandrel {

namespace {

constexpr std::array<const char*, 6> kindNames { "action", "approved", "declined", "failed", "setting", "pairing" };

QDateTime fromISO(const QString& text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return at;
}

// One entry of the file; nothing for an entry of a kind this build does not know (a newer build may
// have written it), which is skipped rather than costing the rest of the log.
std::optional<ActivityLog::Entry> entryFromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    const auto kind = ActivityLog::fromWire(record.required<QString>(QStringLiteral("kind")));
    ActivityLog::Entry entry { QUuid(record.required<QString>(QStringLiteral("id"))),
        fromISO(record.required<QString>(QStringLiteral("at"))), kind.value_or(ActivityLog::Kind::action),
        record.required<QString>(QStringLiteral("text")) };
    if (entry.id.isNull() || !entry.at.isValid())
        throw DecodingError(QStringLiteral("an activity entry needs an id and a time"));
    if (!kind)
        return std::nullopt;
    return entry;
}

JSONValue entryToJSON(const ActivityLog::Entry& entry)
{
    JSONObject object;
    object.emplace(QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces));
    object.emplace(QStringLiteral("at"), entry.at.toUTC().toString(Qt::ISODateWithMs));
    object.emplace(QStringLiteral("kind"), ActivityLog::toWire(entry.kind));
    object.emplace(QStringLiteral("text"), entry.text);
    return object;
}

} // namespace

QVariantList ActivityLog::entryList() const
{
    QVariantList list;
    list.reserve(qsizetype(m_entries.size()));
    for (const Entry& entry : m_entries) {
        list.append(QVariantMap { { QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces) },
            { QStringLiteral("at"), entry.at }, { QStringLiteral("kind"), toWire(entry.kind) },
            { QStringLiteral("text"), entry.text } });
    }
    return list;
}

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

ActivityLog::ActivityLog(const QString& folder, Clock clock, RemoveFile remove, QObject* parent)
    : QObject(parent)
    , m_path(QDir(folder).filePath(fileName))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_remove(remove ? std::move(remove) : RemoveFile([](const QString& path) { return QFile::remove(path) || !QFile::exists(path); }))
{
    load();
}

void ActivityLog::load()
{
    int skipped = 0;
    try {
        PrivateFile::read(m_path, QStringLiteral("the activity log"), [&](QByteArrayView content) {
            for (const JSONValue& value : decodeJSON<JSONArray>(JSONValue::parse(content))) {
                if (m_entries.size() == size_t(entryLimit))
                    break;
                if (auto entry = entryFromJSON(value))
                    m_entries.push_back(std::move(*entry));
                else
                    ++skipped;
            }
        });
    } catch (const PrivateFile::Error&) {
        m_entries.clear(); // set aside and said so: the log starts empty
        return;
    }
    if (skipped > 0)
        qWarning("Tandrel: %d activity entries of a kind this version does not know were left out.", skipped);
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
    if (!m_remove(m_path))
        write();
    emit entriesChanged();
}

void ActivityLog::write() const
{
    JSONArray list;
    list.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        list.push_back(entryToJSON(entry));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    try {
        PrivateFile::write(m_path, JSCompatibleJSON::utf8(JSONValue(std::move(list))));
    } catch (const PrivateFile::Error& error) {
        qWarning("Tandrel: the activity log could not be saved (%s); the entry is kept until the app quits.",
            error.what());
    }
}

} // namespace tandrel
