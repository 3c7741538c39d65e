#include "Tandrel/Activity/ActivityLog.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <vector>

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

QByteArray encoded(const ActivityLog::Entry& entry)
{
    JSONObject object;
    object.emplace(QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces));
    object.emplace(QStringLiteral("at"), entry.at.toUTC().toString(Qt::ISODateWithMs));
    object.emplace(QStringLiteral("kind"), ActivityLog::toWire(entry.kind));
    object.emplace(QStringLiteral("text"), entry.text);
    return JSCompatibleJSON::utf8(JSONValue(std::move(object)));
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
    , m_writer(std::make_unique<ActivityLogWriter>(m_path, std::move(remove)))
{
    load();
    m_saving.setSingleShot(true);
    connect(&m_saving, &QTimer::timeout, this, &ActivityLog::handOver);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ActivityLog::flush);
}

ActivityLog::~ActivityLog()
{
    flush();
}

void ActivityLog::load()
{
    int skipped = 0;
    try {
        PrivateFile::read(m_path, QStringLiteral("the activity log"), [&](QByteArrayView content) {
            for (const JSONValue& value : decodeJSON<JSONArray>(JSONValue::parse(content))) {
                if (m_entries.size() == size_t(entryLimit))
                    break;
                if (auto entry = entryFromJSON(value)) {
                    m_encoded.push_back(encoded(*entry));
                    m_entries.push_back(std::move(*entry));
                } else {
                    ++skipped;
                }
            }
        });
    } catch (const PrivateFile::Error&) {
        m_entries.clear(); // set aside and said so: the log starts empty
        m_encoded.clear();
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
    Entry entry { QUuid::createUuid(), m_clock().toUTC(), kind, PerceivedText::prefix(text, textLimit) };
    m_encoded.push_front(encoded(entry));
    m_entries.push_front(std::move(entry));
    QUuid dropped;
    if (m_entries.size() > size_t(entryLimit)) {
        dropped = m_entries.back().id;
        m_entries.pop_back();
        m_encoded.pop_back();
    }
    m_unsaved = true;
    if (!m_saving.isActive()) {
        // The first change after a quiet spell goes out with the next turn of the event loop, which
        // gathers the others made in the same turn; later ones wait out the spacing.
        const qint64 since = m_sinceHandOver.isValid() ? m_sinceHandOver.elapsed() : saveSpacing.count();
        m_saving.start(int(std::max<qint64>(0, saveSpacing.count() - since)));
    }
    emit added(dropped);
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
    m_encoded.clear();
    m_saving.stop();
    m_unsaved = false;
    m_writer->remove();
    emit cleared();
    emit entriesChanged();
}

bool ActivityLog::flush()
{
    if (m_unsaved || m_writer->failing())
        handOver();
    return m_writer->wait();
}

void ActivityLog::handOver()
{
    m_saving.stop();
    m_unsaved = false;
    m_sinceHandOver.start();
    m_writer->save(std::vector<QByteArray>(m_encoded.begin(), m_encoded.end()));
}

} // namespace tandrel
