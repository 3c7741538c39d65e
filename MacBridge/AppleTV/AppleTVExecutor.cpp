/*
 * Answers the Apple TV jobs by choosing a device, connecting to it and running one command. run
 * passes a job to dispatch and gives a CompanionError the form of an ExecutorError. Status, apps,
 * open and keys each wrap their work in a Command and leave choosing, opening and closing to
 * withRemote. Pairing takes two jobs: startPairing leaves an open connection in m_pending, and
 * finishPairing takes it up with the code and saves the credentials that later commands need.
 */
#include "MacBridge/AppleTV/AppleTVExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Wording/ServiceText.h"
#include "MacKit/Companion/CompanionPairSetup.h"

#include <QDateTime>
#include <QStringList>

#include <exception>

namespace tandrel {

namespace {

using Button = AppleTVRemote::Button;

const QString capability = QStringLiteral("appletv");
const QString notOnNetwork = QStringLiteral(
    "No Apple TV answered on this Mac's network. It must be on the same network as the Mac, and Tandrel must be "
    "allowed under System Settings, Privacy & Security, Local Network.");
const QString emptyListNote = QStringLiteral(
    "No Apple TV answered on this Mac's network. The Apple TV must be on the same network as the Mac; in System "
    "Settings, Privacy & Security, Local Network, Tandrel must be allowed.");
const QString codeShownNext = QStringLiteral(
    "The Apple TV now shows a 4-digit code. Ask the user for it, then call appletv_pair again with device and code.");
const QString badCode = QStringLiteral("The code is the 4 digits the Apple TV shows.");
const QString nothingWaiting = QStringLiteral(
    "No pairing is waiting for a code (or it took longer than 5 minutes). Call appletv_pair without a code first; "
    "the Apple TV then shows a new code.");
const QString oneOfAppOrURL
    = QStringLiteral("Give exactly one of \"app\" (a name or bundle id from appletv_list_apps) or \"url\".");
// The 30 is written out in this text as well as in mostKeys, so the two have to change together.
const QString keysCount = QStringLiteral("\"keys\" is a list of 1 to 30 buttons.");
constexpr qsizetype mostKeys = 30;
// Limits how many names the error in noSuchApp lists; pickApp still searches all the apps.
constexpr qsizetype appsNamed = 40;

ExecutorError failure(const QString& message) { return ExecutorError(message, ErrorCode::failed); }

QStringList namesOf(const QList<AppleTVDevice>& devices)
{
    QStringList names;
    for (const AppleTVDevice& device : devices)
        names.append(device.name);
    return names;
}

QStringList namesOf(const QList<SavedAppleTV>& saved)
{
    QStringList names;
    for (const SavedAppleTV& entry : saved)
        names.append(entry.name);
    return names;
}

// Either match is enough: the id still links a device that was renamed, and the name one whose id
// differs from the saved one.
bool belongsTo(const SavedAppleTV& saved, const AppleTVDevice& device)
{
    return saved.id == device.id || AppleTVNames::same(saved.name, device.name);
}

// The first entry that matches wins, in the order of the saved list.
std::optional<SavedAppleTV> savedFor(const QList<SavedAppleTV>& saved, const AppleTVDevice& device)
{
    for (const SavedAppleTV& entry : saved) {
        if (belongsTo(entry, device))
            return entry;
    }
    return std::nullopt;
}

// Exactly four digits of any script, as ASCII; none when a number character has no digit value
// (as "½") or the count is not four.
std::optional<QString> codeDigits(const QString& code)
{
    QString digits;
    // Goes by whole code points, since digits of some scripts lie outside the 16-bit range and
    // would be split into two QChars.
    for (const char32_t c : code.toUcs4()) {
        // Characters that are not numbers are skipped, so "12 34" and "12-34" both give 1234.
        if (!QChar::isNumber(c))
            continue;
        const int value = QChar::digitValue(c);
        if (value < 0)
            return std::nullopt;
        digits.append(QChar(u'0' + value));
    }
    if (digits.size() != 4)
        return std::nullopt;
    return digits;
}

// Pairing again replaces the old entry: whatever shares the id or the name goes before the new one
// is appended. One device paired twice therefore does not later count as several in chooseDevice.
QList<SavedAppleTV> withPairing(QList<SavedAppleTV> list, const SavedAppleTV& pairing)
{
    list.removeIf([&](const SavedAppleTV& entry) { return entry.id == pairing.id || AppleTVNames::same(entry.name, pairing.name); });
    list.append(pairing);
    return list;
}

// Lists the devices that answered first, then the saved ones that did not, with on_network false
// and an empty model. A device that is both appears once. The note is added when neither list gave
// an entry.
JSONValue listAnswer(const QList<AppleTVDevice>& devices, const QList<SavedAppleTV>& saved)
{
    JSONArray entries;
    for (const AppleTVDevice& device : devices) {
        const bool paired = std::any_of(saved.begin(), saved.end(), [&](const SavedAppleTV& s) { return belongsTo(s, device); });
        entries.push_back(JSONValue::object({ { "name", device.name }, { "model", device.model }, { "on_network", true }, { "paired", paired } }));
    }
    for (const SavedAppleTV& entry : saved) {
        const bool seen = std::any_of(devices.begin(), devices.end(), [&](const AppleTVDevice& d) { return belongsTo(entry, d); });
        if (!seen)
            entries.push_back(JSONValue::object({ { "name", entry.name }, { "model", "" }, { "on_network", false }, { "paired", true } }));
    }
    JSONObject answer { { "devices", JSONValue(entries) } };
    if (entries.empty())
        answer.emplace("note", emptyListNote);
    return answer;
}

std::optional<Button> buttonNamed(const QString& text)
{
    // The text is put in lower case before the lookup, so names in the table must be in lower case
    // to be found.
    const auto found = AppleTVExecutor::keys().find(text.toLower());
    if (found == AppleTVExecutor::keys().end())
        return std::nullopt;
    return found->second;
}

// Lists the names in the map's sorted order, aliases such as "ok" included.
QString unknownButton(const QString& text)
{
    QStringList names;
    for (const auto& [name, button] : AppleTVExecutor::keys())
        names.append(name);
    return QStringLiteral("Unknown button “%1”. Buttons: %2.").arg(text, names.join(QStringLiteral(", ")));
}

// An app by bundle identifier, else by its name in any letter case, else by part of its name.
std::optional<AppleTVRemote::App> pickApp(const QList<AppleTVRemote::App>& apps, const QString& text)
{
    // Three full passes, so that a better match late in the list beats a weaker one early in it.
    // With the apps "Chess Clock" and "Chess", the text "chess" picks "Chess" in the second pass;
    // a single pass that accepted parts of names would stop at "Chess Clock". The identifier must
    // match in case as well.
    for (const auto& app : apps) {
        if (app.bundleID == text)
            return app;
    }
    for (const auto& app : apps) {
        if (AppleTVNames::same(app.name, text))
            return app;
    }
    for (const auto& app : apps) {
        if (app.name.contains(text, Qt::CaseInsensitive))
            return app;
    }
    return std::nullopt;
}

// The names listed let the agent correct itself without asking for the apps first.
QString noSuchApp(const QString& device, const QString& text, const QList<AppleTVRemote::App>& apps)
{
    QStringList names;
    for (const auto& app : apps.mid(0, appsNamed))
        names.append(app.name);
    return QStringLiteral("%1 has no app called “%2”. Its apps: %3.").arg(device, text, names.join(QStringLiteral(", ")));
}

JSONValue deviceAnswer(const QString& device, const QString& key, JSONValue value)
{
    return JSONObject { { "device", device }, { key, std::move(value) } };
}

} // namespace

AppleTVExecutor::AppleTVExecutor(std::shared_ptr<AppleTVNetwork> network, std::shared_ptr<AppleTVPairingStore> store,
    QString clientName)
    : AppleTVExecutor(std::move(network), std::move(store), std::move(clientName), Options())
{
}

AppleTVExecutor::AppleTVExecutor(std::shared_ptr<AppleTVNetwork> network, std::shared_ptr<AppleTVPairingStore> store,
    QString clientName, Options options)
    : m_network(std::move(network))
    , m_store(std::move(store))
    , m_clientName(std::move(clientName))
    , m_options(std::move(options))
{
    // The clock is filled in before m_pending is made, because PendingPairings gets the same one
    // that startPairing stamps its entries with. Its unit is milliseconds, so a replacement must
    // count in them too.
    if (!m_options.clock)
        m_options.clock = [] { return double(QDateTime::currentMSecsSinceEpoch()); };
    m_pending = std::make_shared<PendingPairings>(m_options.clock);
}

const std::map<QString, AppleTVRemote::Button>& AppleTVExecutor::keys()
{
    static const std::map<QString, Button> table = [] {
        std::map<QString, Button> names;
        // The remote's own names go in first. insert does not overwrite a key that exists, so an
        // alias with the same spelling as one of them would have no effect.
        for (const Button button : AppleTVRemote::allButtons())
            names.emplace(AppleTVRemote::rawValue(button), button);
        // "play" and "pause" are the same button, so asking for either sends the same press.
        names.insert({
            { "back", Button::menu },
            { "power_on", Button::wake },
            { "power_off", Button::sleep },
            { "play", Button::playPause },
            { "pause", Button::playPause },
            { "ok", Button::select },
        });
        return names;
    }();
    return table;
}

std::vector<JobKind> AppleTVExecutor::kinds() const
{
    return { JobKind::appletvList, JobKind::appletvPair, JobKind::appletvStatus, JobKind::appletvApps,
        JobKind::appletvOpen, JobKind::appletvKeys };
}

QStringList AppleTVExecutor::capabilities() const { return { capability }; }

QCoro::Task<QString> AppleTVExecutor::describe(const Job& job) { co_return ServiceText::describe(job); }

// Only a CompanionError is reworded here; an ExecutorError from the methods below already carries
// its message and passes unchanged. The await must stay inside the try for the handler to see the
// error.
QCoro::Task<JSONValue> AppleTVExecutor::run(const Job& job)
{
    std::optional<QString> companionText;
    try {
        QCoro::Task<JSONValue> running = dispatch(job);
        co_return co_await std::move(running);
    } catch (const CompanionError& error) {
        companionText = error.errorDescription();
    }
    throw failure(*companionText);
}

QCoro::Task<JSONValue> AppleTVExecutor::dispatch(const Job& job)
{
    // Handed on by value, so each coroutine below has its own copy.
    const Args args(job);
    if (job.kind == JobKind::appletvList)
        co_return co_await list();
    if (job.kind == JobKind::appletvPair)
        co_return co_await pair(args);
    if (job.kind == JobKind::appletvStatus)
        co_return co_await status(args);
    if (job.kind == JobKind::appletvApps)
        co_return co_await apps(args);
    if (job.kind == JobKind::appletvOpen)
        co_return co_await open(args);
    if (job.kind == JobKind::appletvKeys)
        co_return co_await pressKeys(args);
    // Reached by a kind that has no branch above; one added to kinds() needs one here too.
    throw failure(QStringLiteral("Unknown Apple TV job."));
}

// Settles on one device or throws a message the agent can act on. For commands it looks at the
// saved pairings first and searches the network only when none of them fits; for pairing it always
// searches. When mustBePaired is true, a returned choice carries its pairing.
QCoro::Task<AppleTVExecutor::Choice> AppleTVExecutor::chooseDevice(Args args, bool mustBePaired)
{
    QCoro::Task<QList<SavedAppleTV>> loading = m_store->load();
    const QList<SavedAppleTV> saved = co_await std::move(loading);
    const std::optional<QString> device = args.string(QStringLiteral("device"));
    const std::optional<QString> wanted = device ? std::optional(AppleTVNames::trimmed(*device)) : std::nullopt;
    // Without a "device" argument every name fits, so a single Apple TV need not be named.
    const auto fits = [&wanted](const QString& name) { return !wanted || AppleTVNames::same(name, *wanted); };

    if (mustBePaired) {
        QList<SavedAppleTV> fitting;
        for (const SavedAppleTV& entry : saved) {
            if (fits(entry.name))
                fitting.append(entry);
        }
        // One fitting pairing is enough to go on without waiting for discovery. The device made
        // from it has no host or port and is reached by its service name.
        if (fitting.size() == 1) {
            Choice choice { AppleTVDevice { fitting[0].name, fitting[0].id, QString(), std::nullopt, std::nullopt }, fitting[0] };
            co_return choice;
        }
        if (fitting.size() > 1)
            throw failure(QStringLiteral("Several Apple TVs are paired: %1. Say which one with \"device\".")
                              .arg(namesOf(saved).join(QStringLiteral(", "))));
    }

    // With mustBePaired this is reached when no saved name fits, which need not mean that the
    // device is unpaired. Say it was saved as "Bedroom" and is now called "Den": the request for
    // "Den" fits no pairing, discovery finds "Den", and savedFor links the two by their id.
    QCoro::Task<QList<AppleTVDevice>> discovering = m_network->discover(m_options.discoverySeconds);
    const QList<AppleTVDevice> discovered = co_await std::move(discovering);
    QList<AppleTVDevice> selected;
    for (const AppleTVDevice& found : discovered) {
        if (fits(found.name))
            selected.append(found);
    }
    if (selected.size() == 1) {
        const AppleTVDevice& found = selected[0];
        std::optional<SavedAppleTV> pairing = savedFor(saved, found);
        // The device answered but has no pairing, so the message gives the next step instead of
        // saying it was not found.
        if (mustBePaired && !pairing)
            throw failure(QStringLiteral("This Mac isn't paired with %1 yet. Call appletv_pair with device “%1”: the Apple "
                                         "TV shows a 4-digit code, then call it again with the code.")
                              .arg(found.name));
        Choice choice { found, std::move(pairing) };
        co_return choice;
    }
    // Nothing fits a name that was given: the names that did answer are listed, so a misspelt one
    // can be put right. Without a name, an empty selection means that nothing answered at all,
    // which is the next case.
    if (selected.isEmpty() && wanted) {
        const QStringList names = namesOf(discovered);
        throw failure(QStringLiteral("No Apple TV called “%1” answered. Apple TVs on the network: %2.")
                          .arg(*wanted, names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "))));
    }
    if (selected.isEmpty())
        throw failure(notOnNetwork);
    // What remains is more than one match, and the choice is left to the user rather than guessed.
    throw failure(QStringLiteral("Several Apple TVs are on the network: %1. Say which one with \"device\".")
                      .arg(namesOf(discovered).join(QStringLiteral(", "))));
}

// Needs no pairing and opens no connection; finding nothing is an answer here, not an error.
QCoro::Task<JSONValue> AppleTVExecutor::list()
{
    QCoro::Task<QList<AppleTVDevice>> discovering = m_network->discover(m_options.discoverySeconds);
    const QList<AppleTVDevice> devices = co_await std::move(discovering);
    QCoro::Task<QList<SavedAppleTV>> loading = m_store->load();
    const QList<SavedAppleTV> saved = co_await std::move(loading);
    co_return listAnswer(devices, saved);
}

// The caller owns the open connection and has to close it, on failure too. startPairing passes
// that duty on to finishPairing through m_pending.
QCoro::Task<std::shared_ptr<CompanionConnection>> AppleTVExecutor::connectTo(AppleTVDevice device)
{
    QCoro::Task<std::shared_ptr<CompanionTransport>> connecting = m_network->connect(std::move(device));
    std::shared_ptr<CompanionTransport> transport = co_await std::move(connecting);
    co_return std::make_shared<CompanionConnection>(std::move(transport), m_options.frameTimeout);
}

QCoro::Task<JSONValue> AppleTVExecutor::pair(Args args)
{
    // Whether "code" is present decides the phase: without it the Apple TV is asked to show one,
    // with it the waiting pairing is completed.
    if (const auto code = args.string(QStringLiteral("code")))
        co_return co_await finishPairing(args, *code);
    co_return co_await startPairing(args);
}

QCoro::Task<JSONValue> AppleTVExecutor::startPairing(Args args)
{
    QCoro::Task<Choice> choosing = chooseDevice(args, false);
    const Choice choice = co_await std::move(choosing);
    QCoro::Task<std::shared_ptr<CompanionConnection>> connecting = connectTo(choice.device);
    std::shared_ptr<CompanionConnection> connection = co_await std::move(connecting);
    auto setup = std::make_shared<CompanionPairSetup>(connection);
    // The exception is held until the connection is closed and then thrown on unchanged, so run
    // can still recognise a CompanionError.
    std::exception_ptr error;
    try {
        QCoro::Task<void> starting = setup->start();
        co_await std::move(starting);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        connection->close();
        std::rethrow_exception(error);
    }
    // Stored after start has succeeded, and with the connection left open: finishPairing must
    // continue this same setup on this same connection. The clock's value records when the wait
    // began.
    m_pending->add(PendingPairing { choice.device, setup, connection, m_options.clock() });
    JSONObject answer { { "device", choice.device.name }, { "code_shown", true }, { "next", codeShownNext } };
    co_return answer;
}

QCoro::Task<JSONValue> AppleTVExecutor::finishPairing(Args args, QString code)
{
    // Checked before the waiting pairing is taken, so a code without exactly four digits leaves
    // that pairing alone and the agent can send the right one.
    const std::optional<QString> digits = codeDigits(code);
    if (!digits)
        throw failure(badCode);
    std::optional<PendingPairing> pairing = m_pending->take(args.string(QStringLiteral("device")));
    if (!pairing)
        throw failure(nothingWaiting);

    std::exception_ptr error;
    std::optional<CompanionCredentials> credentials;
    try {
        QCoro::Task<CompanionCredentials> finishing = pairing->setup->finish(*digits, m_clientName);
        credentials = co_await std::move(finishing);
    } catch (...) {
        error = std::current_exception();
    }
    // A failed finish closes the connection, and the pairing is not put back into m_pending.
    if (error) {
        pairing->connection->close();
        std::rethrow_exception(error);
    }

    const SavedAppleTV saved { pairing->device.id, pairing->device.name, *credentials };
    std::optional<QString> saveError;
    try {
        // Passes a function from the old list to the new one instead of a finished list, so the
        // change is applied to what the store holds at that moment. saved is captured by value and
        // does not depend on this frame.
        QCoro::Task<void> saving = m_store->change([saved](QList<SavedAppleTV> list) { return withPairing(std::move(list), saved); });
        co_await std::move(saving);
    } catch (const ExecutorError& refused) {
        // Held back so that the connection is closed before the job fails.
        saveError = refused.message();
    }
    pairing->connection->close();
    // Says both halves, because the Apple TV has accepted the pairing while later commands on this
    // Mac will not find it in the store.
    if (saveError)
        throw failure(QStringLiteral("Paired, but this Mac could not save the pairing in the keychain: ") + *saveError);
    co_return deviceAnswer(pairing->device.name, QStringLiteral("paired"), true);
}

// The frame around each remote command: choose a paired device, connect, open a session, run the
// command, close. Every exit after the connection is made goes through a close, so a command only
// has to return its answer or throw.
QCoro::Task<JSONValue> AppleTVExecutor::withRemote(Args args, Command command)
{
    QCoro::Task<Choice> choosing = chooseDevice(args, true);
    const Choice choice = co_await std::move(choosing);
    // Guards the access to choice.saved further down, which needs a value.
    if (!choice.saved)
        throw CompanionError::notPaired();
    QCoro::Task<std::shared_ptr<CompanionConnection>> connecting = connectTo(choice.device);
    std::shared_ptr<CompanionConnection> connection = co_await std::move(connecting);

    std::exception_ptr error;
    std::optional<AppleTVRemote> remote;
    try {
        QCoro::Task<AppleTVRemote> opening = AppleTVRemote::open(connection, choice.saved->credentials, m_clientName, m_options.sleep);
        remote.emplace(co_await std::move(opening));
    } catch (...) {
        error = std::current_exception();
    }
    // No remote exists yet when opening fails, so the connection itself is closed; after a
    // successful opening remote->close() does that job.
    if (error) {
        connection->close();
        std::rethrow_exception(error);
    }

    std::optional<JSONValue> answer;
    try {
        // The command is a coroutine that refers to the remote, the device and its own captures.
        // All of them live in this frame, which is why it is awaited here and not handed back to
        // the caller.
        QCoro::Task<JSONValue> commanding = command(*remote, choice.device);
        answer = co_await std::move(commanding);
    } catch (...) {
        error = std::current_exception();
    }
    // Runs after success and after failure alike; the error waits in the exception pointer until
    // the session is closed.
    remote->close();
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*answer);
}

QCoro::Task<JSONValue> AppleTVExecutor::status(Args args)
{
    // Captures nothing: the remote and the device come in as arguments from withRemote.
    Command command = [](AppleTVRemote& remote, const AppleTVDevice& device) -> QCoro::Task<JSONValue> {
        QCoro::Task<AppleTVRemote::Power> reading = remote.power();
        const AppleTVRemote::Power power = co_await std::move(reading);
        co_return deviceAnswer(device.name, QStringLiteral("power"), AppleTVRemote::rawValue(power));
    };
    co_return co_await withRemote(args, std::move(command));
}

QCoro::Task<JSONValue> AppleTVExecutor::apps(Args args)
{
    Command command = [](AppleTVRemote& remote, const AppleTVDevice& device) -> QCoro::Task<JSONValue> {
        QCoro::Task<QList<AppleTVRemote::App>> listing = remote.apps();
        const QList<AppleTVRemote::App> apps = co_await std::move(listing);
        JSONArray entries;
        // The "id" given here is what pickApp tries first, so an answer can be used directly as
        // "app" in an open job.
        for (const auto& app : apps)
            entries.push_back(JSONObject { { "id", app.bundleID }, { "name", app.name } });
        co_return deviceAnswer(device.name, QStringLiteral("apps"), JSONValue(std::move(entries)));
    };
    co_return co_await withRemote(args, std::move(command));
}

// Returns true when it sent a wake press, which open reports as "woke".
QCoro::Task<bool> AppleTVExecutor::wakeIfAsleep(AppleTVRemote& remote)
{
    std::optional<AppleTVRemote::Power> power;
    try {
        QCoro::Task<AppleTVRemote::Power> reading = remote.power();
        power = co_await std::move(reading);
    } catch (const CompanionError&) {
        // A state that cannot be read does not keep the app from opening.
    }
    // An empty optional is unequal to asleep, so a state that could not be read counts as awake
    // and no press is sent.
    if (power != AppleTVRemote::Power::asleep)
        co_return false;
    QCoro::Task<void> waking = remote.press(Button::wake, false);
    co_await std::move(waking);
    // Gives the device time to come up, so the launch that follows does not arrive straight after
    // the wake press.
    QCoro::Task<void> waiting = m_options.sleep(m_options.wakeWait);
    co_await std::move(waiting);
    co_return true;
}

QCoro::Task<JSONValue> AppleTVExecutor::open(Args args)
{
    const std::optional<QString> app = args.string(QStringLiteral("app"));
    const std::optional<QString> url = args.string(QStringLiteral("url"));
    // The two are equal when both or neither are given, and both cases are refused before any
    // connection is made.
    if (app.has_value() == url.has_value())
        throw failure(oneOfAppOrURL);
    Command command = [this, app, url](AppleTVRemote& remote, const AppleTVDevice& device) -> QCoro::Task<JSONValue> {
        // Comes before the launch and also before the list of apps is asked for.
        QCoro::Task<bool> waking = wakeIfAsleep(remote);
        const bool woke = co_await std::move(waking);
        QString opened;
        // A URL is launched as given. An app name has to be looked up first, because launch needs
        // the bundle identifier, while the answer shows the app's name.
        if (url) {
            QCoro::Task<void> launching = remote.launch(*url);
            co_await std::move(launching);
            opened = *url;
        } else {
            QCoro::Task<QList<AppleTVRemote::App>> listing = remote.apps();
            const QList<AppleTVRemote::App> apps = co_await std::move(listing);
            const std::optional<AppleTVRemote::App> picked = pickApp(apps, *app);
            if (!picked)
                throw failure(noSuchApp(device.name, *app, apps));
            QCoro::Task<void> launching = remote.launch(picked->bundleID);
            co_await std::move(launching);
            opened = picked->name;
        }
        JSONObject answer { { "device", device.name }, { "opened", opened }, { "woke", woke } };
        co_return answer;
    };
    co_return co_await withRemote(args, std::move(command));
}

QCoro::Task<JSONValue> AppleTVExecutor::pressKeys(Args args)
{
    const QStringList texts = args.strings(QStringLiteral("keys"));
    if (texts.isEmpty() || texts.size() > mostKeys)
        throw failure(keysCount);
    QList<Button> buttons;
    // All names are translated before connecting, so an unknown third button means that the first
    // two are not pressed either.
    for (const QString& text : texts) {
        const std::optional<Button> button = buttonNamed(text);
        if (!button)
            throw failure(unknownButton(text));
        buttons.append(*button);
    }
    // Holding applies to a single button; with two or more the flag is ignored and they are
    // pressed normally.
    const bool hold = args.boolean(QStringLiteral("hold")).value_or(false) && buttons.size() == 1;
    Command command = [this, buttons, hold, texts](AppleTVRemote& remote, const AppleTVDevice& device) -> QCoro::Task<JSONValue> {
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            // Pauses between presses but not before the first: three keys make two pauses. If a
            // press fails the loop ends there, and the presses already sent stand.
            if (i > 0) {
                QCoro::Task<void> pausing = m_options.sleep(m_options.keyGap);
                co_await std::move(pausing);
            }
            QCoro::Task<void> pressing = remote.press(buttons[i], hold);
            co_await std::move(pressing);
        }
        JSONArray pressed;
        // Returns the names as the agent wrote them, so "ok" comes back as "ok" and not as the
        // button it stands for.
        for (const QString& text : texts)
            pressed.push_back(text);
        co_return deviceAnswer(device.name, QStringLiteral("pressed"), JSONValue(std::move(pressed)));
    };
    co_return co_await withRemote(args, std::move(command));
}

} // namespace tandrel
