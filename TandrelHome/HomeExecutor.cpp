/*
 * Answers the two home jobs from a single JSON file, keeping no copy of it between jobs. run picks
 * the job by kind and moves the file work to a worker, where a mutex lets one job at a time at the
 * file. Listing reads the file and reshapes it into the answer; setting reads it, finds the
 * target, checks the new value, changes the copy in memory and writes the whole home back.
 * Failures leave as ExecutorError with a code and a sentence for the user.
 */
#include "TandrelHome/HomeExecutor.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Home/HomeCharacteristics.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "Platform/StandInHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// A missing file counts as an empty home: listing then answers with no homes, and setting fails
// with notFound. A file that exists but can't be opened or parsed throws instead, so set never
// reaches its write with an empty home in place of the real one.
StandInHome readHome(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw ExecutorError(u"Apple Home on this Mac can't be read: "_s + file.errorString() + u'.', ErrorCode::failed);
    try {
        return StandInHome::parse(file.readAll());
    } catch (const StandInHome::FormatError& error) {
        throw ExecutorError(u"Apple Home on this Mac can't be read: "_s + QString::fromUtf8(error.what()) + u'.',
            ErrorCode::failed);
    }
}

// A value with no JSONValue form becomes a default JSONValue, so one odd characteristic doesn't
// fail the whole answer.
JSONValue jsonOf(const QJsonValue& value)
{
    return JSONValue::fromVariant(value.toVariant()).value_or(JSONValue());
}

// Generic over the variant's alternatives, so the JSON type follows from the type that check
// chose.
QJsonValue written(const HomeCharacteristics::Value& value)
{
    return std::visit([](const auto& payload) { return QJsonValue(payload); }, value);
}

HomeCharacteristics::Limits limitsOf(const StandInHome::Limits& limits)
{
    HomeCharacteristics::Limits converted;
    // A kind that isn't recognised becomes Other rather than an error, leaving the decision to
    // check.
    converted.kind = fromWire<HomeCharacteristics::ValueKind>(limits.kind).value_or(HomeCharacteristics::ValueKind::Other);
    converted.min = limits.min;
    converted.max = limits.max;
    converted.step = limits.step;
    // Copied element by element because the number types may differ; without a list, the converted
    // limits keep their default.
    if (limits.validValues)
        converted.validValues = std::vector<double>(limits.validValues->begin(), limits.validValues->end());
    converted.maxLength = limits.maxLength;
    return converted;
}

JSONValue listAnswer(const StandInHome& home)
{
    JSONArray homes;
    for (const StandInHome::Home& one : home.homes) {
        JSONArray rooms;
        for (const StandInHome::Room& room : one.rooms)
            rooms.push_back(JSONObject { { u"id"_s, room.id }, { u"name"_s, room.name } });
        JSONArray accessories;
        for (const StandInHome::Accessory& accessory : one.accessories) {
            // The characteristics of all an accessory's services share one object keyed by name,
            // so the answer doesn't tell which service a value came from. set searches the
            // services in this same order.
            JSONObject characteristics;
            for (const StandInHome::Service& service : accessory.services) {
                for (const StandInHome::Characteristic& characteristic : service.characteristics)
                    characteristics.emplace(characteristic.name, jsonOf(characteristic.value));
            }
            JSONObject entry { { u"id"_s, accessory.id }, { u"name"_s, accessory.name },
                { u"characteristics"_s, std::move(characteristics) } };
            // category and room are left out when absent, not sent as empty strings.
            if (accessory.category)
                entry.emplace(u"category"_s, *accessory.category);
            if (accessory.room)
                entry.emplace(u"room"_s, *accessory.room);
            accessories.push_back(std::move(entry));
        }
        homes.push_back(JSONObject { { u"id"_s, one.id }, { u"name"_s, one.name }, { u"rooms"_s, std::move(rooms) },
            { u"accessories"_s, std::move(accessories) }, { u"scenes"_s, JSONArray() } });
    }
    return JSONObject { { u"homes"_s, std::move(homes) } };
}

// Without a home, every home is searched. An absent value stays distinct from a null that the job
// did send.
struct Change {
    std::optional<QString> home;
    QString accessory;
    QString characteristic;
    std::optional<JSONValue> value;
};

// Finds the characteristic, checks the value against its limits, writes the file back. Gives the
// value as written.
JSONValue set(const QString& path, const Change& change)
{
    // accessory will point into this local copy, so nothing may add or remove homes or accessories
    // before the write.
    StandInHome home = readHome(path);
    StandInHome::Accessory* accessory = nullptr;
    // Naming no home counts as having found one, which also keeps *change.home below from being
    // read when it is empty.
    bool homeFound = !change.home;
    for (StandInHome::Home& one : home.homes) {
        if (change.home && one.id != *change.home)
            continue;
        homeFound = true;
        for (StandInHome::Accessory& candidate : one.accessories) {
            // The first match wins: if two homes both hold an accessory “lamp” and the job names
            // no home, the lamp of the earlier home is changed.
            if (candidate.id == change.accessory && !accessory)
                accessory = &candidate;
        }
    }
    if (!homeFound)
        throw ExecutorError(u"There is no home “"_s + *change.home + u"” in Apple Home on this Mac."_s, ErrorCode::notFound);
    if (!accessory)
        throw ExecutorError(u"There is no accessory “"_s + change.accessory + u"” in Apple Home on this Mac."_s,
            ErrorCode::notFound);
    for (StandInHome::Service& service : accessory->services) {
        for (StandInHome::Characteristic& characteristic : service.characteristics) {
            if (characteristic.name != change.characteristic)
                continue;
            // Asked before the value is checked, so a blocked characteristic gives notAllowed even
            // when the value is invalid too. The service type and the camera flag count as well as
            // the name.
            if (HomeCharacteristics::writeBlocked(characteristic.name, service.type, accessory->camera))
                throw ExecutorError(u"Tandrel doesn't change “"_s + characteristic.name + u"” of “"_s + accessory->name
                        + u"”."_s,
                    ErrorCode::notAllowed);
            HomeCharacteristics::Value value;
            try {
                value = HomeCharacteristics::check(change.value, limitsOf(characteristic.limits));
            } catch (const HomeCharacteristics::ValueError& error) {
                throw ExecutorError(error.message(), ErrorCode::invalidInput);
            }
            // Changes only the local copy. If the write below fails, that copy is dropped and the
            // next job starts again from the file.
            characteristic.value = written(value);
            const QString folder = QFileInfo(path).absolutePath();
            QDir().mkpath(folder);
            try {
                PrivateFile::write(path, home.toJSON());
            } catch (const PrivateFile::Error& error) {
                throw ExecutorError(u"Apple Home on this Mac couldn't be changed: "_s + error.reason() + u'.',
                    ErrorCode::failed);
            }
            // Converted from the stored form, as listAnswer does, so both jobs report a value
            // alike.
            return jsonOf(characteristic.value);
        }
    }
    throw ExecutorError(u"“"_s + accessory->name + u"” has no setting “"_s + change.characteristic + u"”."_s,
        ErrorCode::notFound);
}

// Outside the coroutine, where GCC 12 refuses braced lists.
Change changeOf(const Job& job)
{
    const Args args(job);
    Change change { args.string(u"home"_s), args.need(u"accessory"_s), args.need(u"characteristic"_s), std::nullopt };
    // Taken from the raw arguments, so the value keeps its JSON type for check to judge.
    if (const auto found = args.raw().find(u"value"_s); found != args.raw().end())
        change.value = found->second;
    return change;
}

JSONValue setAnswer(const Change& change, const JSONValue& value)
{
    return JSONObject { { u"accessory"_s, change.accessory }, { u"characteristic"_s, change.characteristic },
        { u"value"_s, value } };
}

} // namespace

HomeExecutor::HomeExecutor(QString path)
    : m_path(std::move(path))
    , m_lock(std::make_shared<std::mutex>())
{
}

std::vector<JobKind> HomeExecutor::kinds() const
{
    return { JobKind::homeList, JobKind::homeSet };
}

QStringList HomeExecutor::capabilities() const
{
    return { QString::fromLatin1(capability) };
}

QCoro::Task<JSONValue> HomeExecutor::run(const Job& job)
{
    // The workers capture copies of the path and the shared lock, never this, so a job under way
    // doesn't depend on the executor staying alive.
    const QString path = m_path;
    const std::shared_ptr<std::mutex> lock = m_lock;
    // Named tasks, not temporaries of the co_await: GCC 12 destroys those twice when the task throws.
    if (job.kind == JobKind::homeList) {
        // Listing takes the lock too, so it can't read the file while a set is writing it.
        QCoro::Task<JSONValue> listing = Async::onWorker([path, lock] {
            const std::lock_guard guard(*lock);
            return listAnswer(readHome(path));
        });
        co_return co_await std::move(listing);
    }
    if (job.kind != JobKind::homeSet)
        throw ExecutorError(u"This helper doesn't run “"_s + job.kind.rawValue + u"” jobs."_s, ErrorCode::unsupported);
    // Copies out all that is needed from job before the first suspension; job is a reference and
    // isn't read after it.
    const Change change = changeOf(job);
    QCoro::Task<JSONValue> setting = Async::onWorker([path, lock, change] {
        const std::lock_guard guard(*lock);
        return set(path, change);
    });
    // Errors thrown by set on the worker come out here and pass on to whoever awaits run.
    const JSONValue value = co_await std::move(setting);
    co_return setAnswer(change, value);
}

} // namespace tandrel
