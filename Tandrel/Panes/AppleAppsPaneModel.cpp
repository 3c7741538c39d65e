/*
 * Builds the pane's rows afresh from the app model at each read, and keeps only the paired Apple
 * TVs, the one waiting for confirmation and a refresh counter itself. Signals from the settings,
 * the bridge and the Home switch are passed on as changed(), which makes the view read again.
 * Forgetting a TV runs from askToForget() through confirmForget() to a store change, after which
 * the list is read again. The coroutines hold the model by QPointer and the store by shared
 * pointer, so they can outlast the pane.
 */
#include "Tandrel/Panes/AppleAppsPaneModel.h"

#include "DeviceBridge/Drive/DriveOps.h"
#include "MacBridge/AppleTV/AppleTVPairingStore.h"
#include "MacKit/Actions/MacActions.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Home/HomeHelperSwitch.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "Tandrel/Kit/SwitchAction.h"
#include "Tandrel/Texts/UserMessage.h"

#include <algorithm>

namespace tandrel {

const std::map<AppleService, QString>& AppleAppsPaneModel::serviceDetails()
{
    // Built once, at the first call. Callers may keep the reference, and serviceRows() relies on
    // find() and end() coming from the same map.
    static const std::map<AppleService, QString> details {
        { AppleService::reminders, QStringLiteral("See, add, change, complete and delete reminders.") },
        { AppleService::calendar, QStringLiteral("See, add, change and delete calendar events.") },
        { AppleService::contacts, QStringLiteral("Find, add, change and delete contacts. Contact notes are never read.") },
        { AppleService::notes, QStringLiteral("See, write, change and delete notes. Locked notes stay locked.") },
        { AppleService::drive, QStringLiteral("See, read, save, move and delete files in iCloud Drive.") },
        { AppleService::photos, QStringLiteral("See photos and albums, save images, organize and delete.") },
        { AppleService::music, QStringLiteral("See what's playing, search your library, play and control music.") },
        { AppleService::tv, QStringLiteral("See what the TV app is playing, play and control it.") },
        { AppleService::appletv, QStringLiteral("Open apps, play a show or movie, and use the remote.") },
        { AppleService::messages,
            QStringLiteral("Read conversations and send messages. You choose what asks you first in your AI agent's settings.") },
        { AppleService::airdrop, QStringLiteral("AirDrop a file or photo. You pick the nearby device.") },
    };
    return details;
}

// Services without an entry here get an empty "info" in serviceRows().
const std::map<AppleService, QString>& AppleAppsPaneModel::serviceInfo()
{
    static const std::map<AppleService, QString> info {
        { AppleService::drive,
            QStringLiteral("On a Mac that keeps Desktop and Documents in iCloud, they are in here too. Folders that hold keys "
                           "or passwords are never opened.") },
        { AppleService::airdrop, QStringLiteral("You pick the nearby device in the AirDrop window.") },
    };
    return info;
}

QString AppleAppsPaneModel::messagesNote(const QString& appName)
{
    return QStringLiteral("You choose what asks you first in your AI agent's settings. Reading needs Full Disk Access for ")
        + appName + QStringLiteral(".");
}

// The tone follows the state alone, while enabled also needs pairing: a Mac that is on but not
// paired gives "ok" with the switch disabled, and one that is setting up gives "accent" and is
// disabled even when paired.
AppleAppsPaneModel::HomeRow AppleAppsPaneModel::homeRow(const AppleHomeRow::State& state, bool paired)
{
    using Kind = AppleHomeRow::State::Kind;
    QString tone = QStringLiteral("neutral");
    switch (state.kind) {
    case Kind::needsAttention:
        tone = QStringLiteral("warn");
        break;
    case Kind::settingUp:
        tone = QStringLiteral("accent");
        break;
    case Kind::on:
        tone = QStringLiteral("ok");
        break;
    case Kind::off:
        break;
    }
    return { AppleHomeRow::detail(state), AppleHomeRow::switchOn(state), AppleHomeRow::label(state), tone,
        state.kind != Kind::settingUp && paired };
}

QString AppleAppsPaneModel::forgetTitle(const std::optional<PairedAppleTV>& tv)
{
    // A missing TV and one with an empty name both fall back to the general wording, so the
    // question never has a gap in it.
    const QString name = tv && !tv->name.isEmpty() ? tv->name : QStringLiteral("this Apple TV");
    return QStringLiteral("Forget ") + name + QStringLiteral("?");
}

// The store comes by reference, so the caller must keep it alive until the task ends;
// readPairings() does so with the shared pointer in its own frame.
QCoro::Task<QList<AppleAppsPaneModel::PairedAppleTV>> AppleAppsPaneModel::listPairedAppleTVs(AppleTVPairingStore& store)
{
    QCoro::Task<QList<SavedAppleTV>> loading = store.load();
    const QList<SavedAppleTV> saved = co_await std::move(loading);
    QList<PairedAppleTV> list;
    list.reserve(saved.size());
    for (const SavedAppleTV& tv : saved)
        list.append({ tv.id, tv.name });
    const QCollator collator = DriveOps::finderCollator();
    // The stable sort keeps TVs whose names compare equal in the order the store gave them, so
    // they do not swap places between reads.
    std::stable_sort(list.begin(), list.end(),
        [&collator](const PairedAppleTV& a, const PairedAppleTV& b) { return collator.compare(a.name, b.name) < 0; });
    co_return list;
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle.
QCoro::Task<void> AppleAppsPaneModel::forgetAppleTV(
    std::shared_ptr<AppleTVPairingStore> store, QPointer<ActivityLog> log, QString appName, PairedAppleTV tv)
{
    // Written for success and replaced in the catch, so one line is logged whichever way the
    // change ends.
    QString line = QStringLiteral("Forgot Apple TV: ") + tv.name;
    try {
        // Matches by id, since two TVs may share a name. The filter works on the list change()
        // passes in, not on the pane's copy, which may be older.
        QCoro::Task<void> changing = store->change([id = tv.id](QList<SavedAppleTV> list) {
            list.removeIf([&id](const SavedAppleTV& saved) { return saved.id == id; });
            return list;
        });
        co_await std::move(changing);
    } catch (...) {
        line = QStringLiteral("Could not forget Apple TV ") + tv.name + QStringLiteral(": ")
            + userMessage(std::current_exception(), appName);
    }
    // The log is held weakly and may have been destroyed during the wait.
    if (log)
        log->add(ActivityLog::Kind::setting, line);
}

AppleAppsPaneModel::AppleAppsPaneModel(QObject* parent)
    : QObject(parent)
{
}

void AppleAppsPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // Without this, switching environments would leave the earlier model's signals still
    // refreshing this pane.
    for (const QMetaObject::Connection& connection : m_following)
        disconnect(connection);
    m_following.clear();
    m_environment = environment;
    if (m_environment) {
        AppModel& model = m_environment->model();
        m_following = {
            connect(&model.settings(), &MacSettings::changed, this, &AppleAppsPaneModel::changed),
            connect(&model.bridge(), &BridgeGlue::pairedChanged, this, &AppleAppsPaneModel::changed),
            connect(&model.homeHelper(), &HomeHelperSwitch::isOnChanged, this, &AppleAppsPaneModel::changed),
            connect(&model.homeHelper(), &HomeHelperSwitch::workingChanged, this, &AppleAppsPaneModel::changed),
            connect(&model.homeHelper(), &HomeHelperSwitch::lastErrorChanged, this, &AppleAppsPaneModel::changed),
        };
        // The pairings are read by a coroutine that emits changed() itself when the list is in, so
        // the signals below do not wait for it.
        reload();
    }
    // messagesNote notifies through this signal alone, as its text depends on the environment's
    // app name and not on the settings.
    emit environmentChanged();
    emit changed();
}

QVariantList AppleAppsPaneModel::serviceRows() const
{
    QVariantList rows;
    if (!m_environment)
        return rows;
    AppModel& model = m_environment->model();
    for (AppleService service : AppleServices::macSwitchCases()) {
        // Both texts are optional: a service missing from either map still gets its row, with an
        // empty string in that place.
        const auto detail = serviceDetails().find(service);
        const auto info = serviceInfo().find(service);
        const auto bundle = AppleAppIcon::serviceBundleIDs().find(service);
        QString icon;
        // The bundle ID is handed on only when an image for it was found, so the view can take an
        // empty one to mean there is no icon to draw.
        if (bundle != AppleAppIcon::serviceBundleIDs().end() && m_environment->appIcons().image(bundle->second))
            icon = bundle->second;
        rows.append(QVariantMap {
            { QStringLiteral("service"), toWire(service) },
            { QStringLiteral("title"), AppleServices::title(service) },
            { QStringLiteral("detail"), detail == serviceDetails().end() ? QString() : detail->second },
            { QStringLiteral("info"), info == serviceInfo().end() ? QString() : info->second },
            { QStringLiteral("on"), model.settings().services().contains(service) },
            { QStringLiteral("iconBundleID"), icon },
            { QStringLiteral("messages"), service == AppleService::messages },
        });
    }
    return rows;
}

QString AppleAppsPaneModel::messagesNote() const
{
    return messagesNote(m_environment ? m_environment->appDisplayName() : QString());
}

bool AppleAppsPaneModel::keychainOn() const
{
    return m_environment && m_environment->model().settings().keychain();
}

bool AppleAppsPaneModel::homeShown() const
{
    return m_environment && m_environment->model().homeHelper().isAvailable();
}

AppleAppsPaneModel::HomeRow AppleAppsPaneModel::homeRow() const
{
    // With no environment the row reads as off and not paired, which leaves its switch disabled.
    if (!m_environment)
        return homeRow(AppleHomeRow::State::off(), false);
    AppModel& model = m_environment->model();
    return homeRow(model.homeHelper().rowState(), model.bridge().isPaired());
}

QVariantMap AppleAppsPaneModel::homeRowMap() const
{
    const HomeRow row = homeRow();
    return { { QStringLiteral("detail"), row.detail }, { QStringLiteral("on"), row.on }, { QStringLiteral("pill"), row.pill },
        { QStringLiteral("tone"), row.tone }, { QStringLiteral("enabled"), row.enabled } };
}

bool AppleAppsPaneModel::pairedShown() const
{
    // Stored pairings keep the section visible after the Apple TV service is switched off, so they
    // can still be forgotten. With the service on, it shows even when the list is empty.
    return !m_paired.isEmpty() || (m_environment && m_environment->model().settings().services().contains(AppleService::appletv));
}

QVariantList AppleAppsPaneModel::pairedList() const
{
    QVariantList list;
    for (const PairedAppleTV& tv : m_paired)
        list.append(QVariantMap { { QStringLiteral("id"), tv.id }, { QStringLiteral("name"), tv.name } });
    return list;
}

void AppleAppsPaneModel::setServiceSwitch(const QString& service, bool on)
{
    // The text comes from the view; one that matches no service gives no value, and the call then
    // does nothing.
    const auto known = fromWire<AppleService>(service);
    if (m_environment && known)
        applyServiceSwitch(QPointer<AppModel>(&m_environment->model()), *known, on);
}

void AppleAppsPaneModel::setAppleHome(bool on)
{
    if (!m_environment)
        return;
    AppModel& model = m_environment->model();
    // The switch guards itself across its waits, and outlives the pane.
    model.homeHelper().setOn(on, model.log());
}

void AppleAppsPaneModel::askToForget(const QString& id)
{
    // Looked up in the current list, so an id that a reload has removed in the meantime opens no
    // confirmation.
    const auto found = std::find_if(m_paired.cbegin(), m_paired.cend(), [&id](const PairedAppleTV& tv) { return tv.id == id; });
    if (found != m_paired.cend())
        setForgetting(*found);
}

void AppleAppsPaneModel::confirmForget()
{
    // Copied before the next line clears the member. Clearing it first closes the confirmation at
    // once, and a second confirm then finds no TV and starts nothing.
    const std::optional<PairedAppleTV> tv = m_forgetting;
    setForgetting(std::nullopt);
    if (!tv || !m_environment)
        return;
    AppModel& model = m_environment->model();
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // its handle, so all it needs is passed in as arguments.
    forgetAndReread(this, model.appleTVPairings(), &model.log(), m_environment->appDisplayName(), *tv);
}

void AppleAppsPaneModel::cancelForget()
{
    setForgetting(std::nullopt);
}

void AppleAppsPaneModel::reload()
{
    if (m_environment)
        readPairings(this, m_environment->model().appleTVPairings());
}

QCoro::Task<void> AppleAppsPaneModel::readPairings(QPointer<AppleAppsPaneModel> self, std::shared_ptr<AppleTVPairingStore> store)
{
    QCoro::Task<QList<PairedAppleTV>> listing = listPairedAppleTVs(*store);
    QList<PairedAppleTV> list = co_await std::move(listing);
    // The pane may have been destroyed during the read, so no member is touched before this check.
    if (!self)
        co_return;
    self->m_paired = std::move(list);
    // Raised after the list is in place, so whoever reacts to the counter reads the new pairings.
    // It goes up even when the list is the same as before.
    ++self->m_refresh;
    emit self->changed();
    emit self->refreshChanged();
}

QCoro::Task<void> AppleAppsPaneModel::forgetAndReread(QPointer<AppleAppsPaneModel> self,
    std::shared_ptr<AppleTVPairingStore> store, QPointer<ActivityLog> log, QString appName, PairedAppleTV tv)
{
    // The store is copied, while the arguments not needed again are moved.
    QCoro::Task<void> forgetting = forgetAppleTV(store, std::move(log), std::move(appName), std::move(tv));
    co_await std::move(forgetting);
    // A failed change also gets here, as forgetAppleTV() catches its error, so the pane then shows
    // what the store really holds.
    if (self)
        self->reload();
}

void AppleAppsPaneModel::setForgetting(std::optional<PairedAppleTV> tv)
{
    // Cancelling when nothing is being asked, or asking again for the same TV, emits no signal.
    if (tv == m_forgetting)
        return;
    m_forgetting = std::move(tv);
    emit forgettingChanged();
}

} // namespace tandrel
