/*
 * Holds what a pairing form shows and runs one attempt at a time against the bridge, by code or by
 * passkey. The fields other than the environment are set through change, which also signals
 * canContinue and sentName when they shift as a result. connect and signIn share one course: begin
 * claims the draft, the bridge is awaited, the result is written to the fields, and working is
 * cleared last. The start methods do the same through the environment's bridge and report the
 * result as ended.
 */
#include "Tandrel/Kit/PairingDraft.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/PairingBridge.h"
#include "Tandrel/Kit/PairingFields.h"
#include "Tandrel/Settings/CaptureName.h"
#include "Tandrel/Texts/UserMessage.h"

#include <QSysInfo>

#include <exception>
#include <optional>

namespace tandrel {

namespace {

bool isBlank(QChar character)
{
    // Unicode counts a tab as a control character, not a space separator, so it is tested apart; a
    // no-break space does fall under the category.
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

} // namespace

PairingDraft::PairingDraft(QObject* parent)
    : QObject(parent)
    , m_name(CaptureName::resolve(std::nullopt, QSysInfo::machineHostName()))
{
}

QString PairingDraft::noPasskeyError(const QString& appName)
{
    return QStringLiteral("No ") + appName
        + QStringLiteral(" passkey could be used on this Mac. Ask your AI agent for a code and type it here.");
}

void PairingDraft::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    emit environmentChanged();
}

template <typename Field, typename Signal>
void PairingDraft::change(Field& field, Field value, Signal changed)
{
    if (field == value)
        return;
    // Both derived values are taken before the field is written, to compare afterwards. Changing
    // the name from empty to one space signals nameChanged alone, as sentName is "Mac" both times.
    const bool couldContinue = canContinue();
    const QString sent = sentName();
    field = std::move(value);
    emit(this->*changed)();
    if (canContinue() != couldContinue)
        emit canContinueChanged();
    if (sentName() != sent)
        emit sentNameChanged();
}

void PairingDraft::setCode(const QString& text)
{
    change(m_code, PairingFields::normalize(text), &PairingDraft::codeChanged);
}

void PairingDraft::setName(const QString& name)
{
    change(m_name, name, &PairingDraft::nameChanged);
}

void PairingDraft::setError(const QString& error)
{
    change(m_error, error, &PairingDraft::errorChanged);
}

void PairingDraft::setNote(const QString& note)
{
    change(m_note, note, &PairingDraft::noteChanged);
}

void PairingDraft::setWorking(bool working)
{
    change(m_working, working, &PairingDraft::workingChanged);
}

void PairingDraft::setShowsCode(bool showsCode)
{
    change(m_showsCode, showsCode, &PairingDraft::showsCodeChanged);
}

void PairingDraft::setNeedsAIApp(bool needsAIApp)
{
    change(m_needsAIApp, needsAIApp, &PairingDraft::needsAIAppChanged);
}

QString PairingDraft::sentName() const
{
    // The blanks are only measured, not cut: " Bob " gives first 1 and last 4 and is returned with
    // its spaces, while two spaces give 2 and 2 and become "Mac".
    qsizetype first = 0;
    qsizetype last = m_name.size();
    while (first < last && isBlank(m_name.at(first)))
        ++first;
    while (last > first && isBlank(m_name.at(last - 1)))
        --last;
    return first == last ? QStringLiteral("Mac") : m_name;
}

bool PairingDraft::hasWholeCode() const
{
    return m_code.size() == PairingFields::codeLength;
}

bool PairingDraft::canContinue() const
{
    return !m_working && (!m_showsCode || hasWholeCode());
}

bool PairingDraft::begin()
{
    if (m_working)
        return false;
    // Set first, so a handler of the signals below that tries to start another attempt is refused.
    setWorking(true);
    setError(QString());
    setNote(QString());
    return true;
}

QCoro::Task<bool> PairingDraft::connect(PairingBridge& bridge)
{
    if (!hasWholeCode() || !begin())
        co_return false;
    const QPointer<PairingDraft> self(this);
    const QString appName = bridge.appDisplayName();
    std::optional<QString> failure;
    try {
        QCoro::Task<void> pairing = bridge.pair(m_code, sentName());
        co_await std::move(pairing);
    } catch (...) {
        failure = pairingUserMessage(std::current_exception(), appName);
    }
    // The draft may have been destroyed during the wait, so no member is touched between the wait
    // and this check.
    if (!self)
        co_return false;
    const bool paired = !failure;
    // The code is emptied while working is still set; the other way round canContinue would turn
    // true for a moment in code mode.
    if (paired)
        setCode(QString());
    else
        setError(*failure);
    setWorking(false);
    co_return paired;
}

QCoro::Task<bool> PairingDraft::signIn(PairingBridge& bridge)
{
    if (!begin())
        co_return false;
    const QPointer<PairingDraft> self(this);
    const QString appName = bridge.appDisplayName();
    QCoro::Task<SignInOutcome> signingIn = bridge.signIn(sentName());
    const SignInOutcome outcome = co_await std::move(signingIn);
    if (!self)
        co_return false;
    switch (outcome.outcome) {
    case SignInOutcome::Case::connected:
        setNeedsAIApp(!outcome.aiConnected);
        break;
    case SignInOutcome::Case::failed:
        setError(outcome.text);
        break;
    case SignInOutcome::Case::cancelled:
        setNote(cancelledNote);
        break;
    case SignInOutcome::Case::noPasskey:
        // In code mode canContinue then stays false until a whole code is there, even after
        // working ends.
        setShowsCode(true);
        setError(noPasskeyError(appName));
        break;
    }
    setWorking(false);
    co_return outcome.outcome == SignInOutcome::Case::connected;
}

PairingBridge* PairingDraft::bridge() const
{
    return m_environment ? &m_environment->model().bridge() : nullptr;
}

void PairingDraft::startConnect()
{
    // The inner connect is the pairing method, which hides QObject::connect. Without a bridge
    // nothing starts and ended is not sent, but an attempt refused for a short code does send
    // ended(false). With the draft as context, the callback is dropped once it is gone.
    if (PairingBridge* pairing = bridge())
        QCoro::connect(connect(*pairing), this, [this](bool paired) { emit ended(paired); });
}

void PairingDraft::startSignIn()
{
    if (PairingBridge* pairing = bridge())
        QCoro::connect(signIn(*pairing), this, [this](bool paired) { emit ended(paired); });
}

} // namespace tandrel
