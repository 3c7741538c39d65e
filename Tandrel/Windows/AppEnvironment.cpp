/*
 * Connects the QML windows with the application model and the router. attach() stores the
 * environment as a property of the engine and create() hands it back when QML asks for the
 * singleton, so attach() has to come first. Other methods pass a call on to the model or the
 * router; the switch methods also wait for an asynchronous result and keep the notice that may
 * follow it. The model and the router are held by reference and must outlive the environment.
 */
#include "Tandrel/Windows/AppEnvironment.h"

#include "MacKit/Actions/MacActions.h"
#include "Platform/ObservableDefaults.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Connect/ConnectFlow.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "Tandrel/Kit/Dialogs.h"
#include "Tandrel/Kit/PrivacySettings.h"
#include "Tandrel/Kit/SwitchAction.h"
#include "Tandrel/Windows/WindowRouter.h"

#include <QQmlEngine>

namespace tandrel {

namespace {

const char* const environmentProperty = "tandrelAppEnvironment";

} // namespace

AppEnvironment::AppEnvironment(AppModel& model, WindowRouter& router, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_router(router)
    , m_dialogs(std::make_shared<WidgetDialogs>())
    , m_appIcons(std::make_unique<AppleAppIcons>(model.actions().workspace()))
{
    // A connect link opens the connect window, which shows the request.
    connect(&m_model.connectFlow(), &ConnectFlow::requested, this, [this] { m_router.open(QStringLiteral("connect")); });
}

void AppEnvironment::setDialogs(std::shared_ptr<Dialogs> dialogs)
{
    // dialogs() dereferences this pointer, so it must not be null.
    m_dialogs = std::move(dialogs);
}

// Defined here because unique_ptr needs the full AppleAppIcons type to delete it, and the header
// only declares it.
AppEnvironment::~AppEnvironment() = default;

void AppEnvironment::attach(QQmlEngine& engine, AppEnvironment& environment)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Stored as QObject* because create() reads the property back as that type.
    engine.setProperty(environmentProperty, QVariant::fromValue(static_cast<QObject*>(&environment)));
    // The engine takes ownership of the provider.
    engine.addImageProvider(AppleAppIconProvider::name, new AppleAppIconProvider(environment.appIcons()));
}

AppEnvironment* AppEnvironment::create(QQmlEngine* engine, QJSEngine*)
{
    auto* environment = qobject_cast<AppEnvironment*>(engine->property(environmentProperty).value<QObject*>());
    if (!environment)
        qFatal("AppEnvironment: read before it was attached to the engine");
    // The program owns it; the engine must not delete it with its singletons.
    QQmlEngine::setObjectOwnership(environment, QQmlEngine::CppOwnership);
    return environment;
}

QString AppEnvironment::appDisplayName() const
{
    return m_model.appName();
}

QMetaObject::Connection AppEnvironment::followDefault(const QString& key, QObject* context, std::function<void()> read) const
{
    // The context is the receiver, so the connection ends with it and read isn't run for a
    // destroyed object.
    return connect(&m_model.observableDefaults(), &ObservableDefaults::changed, context,
        [key, read = std::move(read)](const QString& written) {
            if (written == key)
                read();
        });
}

void AppEnvironment::activateApp() const
{
    m_router.activateApp();
}

MacSettings* AppEnvironment::settings() const
{
    return &m_model.settings();
}

void AppEnvironment::applySwitch(const QString& name, bool on)
{
    if (const std::optional<MacSettings::Switch> which = MacSettings::fromName(name))
        applySwitch(*which, on);
}

void AppEnvironment::applySwitch(MacSettings::Switch which, bool on)
{
    const QString name = MacSettings::name(which);
    // The old notice goes before the new try, so a flip that is stored leaves none behind.
    setSwitchNotice(name, QString());
    // The lambda captures nothing: it is gone at the end of this statement, while its parameters
    // live on in the coroutine's frame. The QPointer covers an environment destroyed during the
    // wait. Refusals other than cannotConfirm leave no notice here.
    [](QPointer<AppEnvironment> self, QString name, QCoro::Task<SwitchChange> applying) -> QCoro::Task<void> {
        const SwitchChange change = co_await std::move(applying);
        if (self && change.outcome == SwitchChange::Case::cannotConfirm)
            self->setSwitchNotice(name, change.reason);
    }(this, name, tandrel::applySwitch(QPointer<AppModel>(&m_model), which, on));
}

void AppEnvironment::setSwitchNotice(const QString& name, const QString& text)
{
    // A missing name reads as an empty text, so clearing an absent notice ends here without a
    // signal.
    if (m_switchNotices.value(name).toString() == text)
        return;
    if (text.isEmpty())
        m_switchNotices.remove(name);
    else
        m_switchNotices.insert(name, text);
    emit switchNoticesChanged();
}

void AppEnvironment::openSettings(SettingsTab tab)
{
    m_model.defaults().setValue(SettingsTabs::key, SettingsTabs::rawValue(tab));
    m_router.openSettings();
    m_router.raiseSettingsWindow();
}

void AppEnvironment::openWindow(const QString& scene)
{
    m_router.open(scene);
}

void AppEnvironment::openPrivacySettings(const QString& pane)
{
    static const std::map<QString, PrivacyPane> panes {
        { QStringLiteral("accessibility"), PrivacyPane::accessibility },
        { QStringLiteral("screenCapture"), PrivacyPane::screenCapture },
        { QStringLiteral("automation"), PrivacyPane::automation },
        { QStringLiteral("allFiles"), PrivacyPane::allFiles },
    };
    if (const auto found = panes.find(pane); found != panes.end())
        tandrel::openPrivacySettings(m_model.urlOpener(), found->second);
}

} // namespace tandrel
