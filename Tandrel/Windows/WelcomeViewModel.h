#pragma once

#include "Tandrel/Kit/PairingDraft.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The first-run flow's decisions: its three steps in order (connect, choose, permissions), the
// primary button's title and what it does, and the pairing draft of the connect step, which lives as
// long as the window's content. There is no way back to an earlier step.
class WelcomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // The step's raw value: 0 connect, 1 choose, 2 permissions.
    Q_PROPERTY(int step READ stepValue NOTIFY stepChanged)
    Q_PROPERTY(tandrel::PairingDraft* pairing READ pairing CONSTANT)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY primaryChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY primaryChanged)
public:
    enum class Step { connect, choose, permissions };
    static constexpr int stepCount = 3;
    // The flow was finished once; the app and the main window read it too.
    static inline const QString doneKey = QStringLiteral("onboarding.done");

    explicit WelcomeViewModel(QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    Step step() const { return m_step; }
    int stepValue() const { return int(m_step); }
    PairingDraft* pairing() const { return m_pairing; }
    QString primaryTitle() const;
    // Only the connect step waits for the draft.
    bool primaryEnabled() const;

    // Each time the content comes on screen: the app comes forward, and a Mac already paired starts
    // at choose. A pairing made later elsewhere does not move the step.
    Q_INVOKABLE void shown();
    // The primary button, and Return in the code field.
    Q_INVOKABLE void advance();
    // Done, then the main window, then this one gone.
    Q_INVOKABLE void finish();
    // The connect step's other way: a clean slate in the other mode.
    Q_INVOKABLE void switchMode();

signals:
    void environmentChanged();
    void stepChanged();
    void primaryChanged();

private:
    void setStep(Step step);
    void primaryMayChange();
    bool appControl() const;

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_settings;
    PairingDraft* m_pairing;
    Step m_step = Step::connect;
    QString m_title;
    bool m_enabled = false;
};

} // namespace tandrel
