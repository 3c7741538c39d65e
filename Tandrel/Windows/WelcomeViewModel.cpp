/*
 * Drives the first-run window's primary button from three inputs: the current step, the pairing
 * draft and the app-control setting. A change in any of them reaches primaryMayChange, which works
 * out the title and enabled state again and signals when they differ from the cached pair. A press
 * goes to advance, which starts a pairing that ends later, moves one step on, or finishes. Without
 * an environment, shown, advance and finish return at once.
 */
#include "Tandrel/Windows/WelcomeViewModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Windows/WindowRouter.h"

namespace tandrel {

WelcomeViewModel::WelcomeViewModel(QObject* parent)
    : QObject(parent)
    , m_pairing(new PairingDraft(this))
{
    for (auto changed : { &PairingDraft::workingChanged, &PairingDraft::showsCodeChanged, &PairingDraft::canContinueChanged })
        connect(m_pairing, changed, this, &WelcomeViewModel::primaryMayChange);
    // Fills the cache, so that the first real change is compared with what the button shows now
    // and not with an empty title.
    m_title = primaryTitle();
    m_enabled = primaryEnabled();
}

void WelcomeViewModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // The former environment's settings would otherwise go on driving this button.
    disconnect(m_settings);
    m_environment = environment;
    m_pairing->setEnvironment(environment);
    if (m_environment)
        m_settings = connect(&m_environment->model().settings(), &MacSettings::changed, this, &WelcomeViewModel::primaryMayChange);
    primaryMayChange();
    emit environmentChanged();
}

bool WelcomeViewModel::appControl() const
{
    // Without an environment this reads as off, so the choose step would say "Done".
    return m_environment && m_environment->model().settings().appControl();
}

QString WelcomeViewModel::primaryTitle() const
{
    switch (m_step) {
    case Step::connect:
        if (m_pairing->working())
            return QStringLiteral("Connecting…");
        return m_pairing->showsCode() ? QStringLiteral("Connect") : QStringLiteral("Sign In");
    case Step::choose:
        return appControl() ? QStringLiteral("Continue") : QStringLiteral("Done");
    case Step::permissions:
        return QStringLiteral("Done");
    }
    return {};
}

bool WelcomeViewModel::primaryEnabled() const
{
    return m_step != Step::connect || m_pairing->canContinue();
}

void WelcomeViewModel::primaryMayChange()
{
    const QString title = primaryTitle();
    const bool enabled = primaryEnabled();
    if (title == m_title && enabled == m_enabled)
        return;
    m_title = title;
    m_enabled = enabled;
    emit primaryChanged();
}

void WelcomeViewModel::setStep(Step step)
{
    if (step == m_step)
        return;
    // Stored before the signals, so that their handlers read the new step.
    m_step = step;
    emit stepChanged();
    primaryMayChange();
}

void WelcomeViewModel::shown()
{
    if (!m_environment)
        return;
    m_environment->activateApp();
    if (m_environment->model().bridge().isPaired())
        setStep(Step::choose);
}

void WelcomeViewModel::advance()
{
    if (!m_environment)
        return;
    switch (m_step) {
    case Step::connect: {
        BridgeGlue& bridge = m_environment->model().bridge();
        QCoro::Task<bool> pairing = m_pairing->showsCode() ? m_pairing->connect(bridge) : m_pairing->signIn(bridge);
        // The pairing ends after this method has returned; on false the step stays at connect,
        // ready for another try.
        QCoro::connect(std::move(pairing), this, [this](bool paired) {
            if (paired)
                setStep(Step::choose);
        });
        return;
    }
    case Step::choose:
        // With app control off there are no permissions to ask for, so the flow ends a step early.
        if (appControl())
            setStep(Step::permissions);
        else
            finish();
        return;
    case Step::permissions:
        finish();
        return;
    }
}

void WelcomeViewModel::finish()
{
    if (!m_environment)
        return;
    // The environment outlives this model, which the dismissal below ends.
    AppEnvironment* environment = m_environment;
    // Stored before the main window opens, since that window reads the flag.
    environment->model().defaults().setValue(doneKey, true);
    environment->openWindow(QStringLiteral("main"));
    environment->router().dismiss(QStringLiteral("welcome"));
}

void WelcomeViewModel::switchMode()
{
    m_pairing->setError(QString());
    m_pairing->setNote(QString());
    m_pairing->setShowsCode(!m_pairing->showsCode());
}

} // namespace tandrel
