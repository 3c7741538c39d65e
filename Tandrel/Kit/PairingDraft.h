#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

class PairingBridge;

// One pairing attempt as a form shows it: the code as typed (always normalised), the name this Mac
// pairs under, what the last attempt left to say, and the two ways to pair. Each window that pairs
// owns one for its life. Every field notifies only when its value changes.
//
// An attempt keeps going in the bridge when the draft is gone (its window closed during a passkey
// sheet); the draft is not touched again.
class PairingDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The bridge of the environment's model pairs for startConnect and startSignIn.
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Empty for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // Code mode; passkey mode while false.
    Q_PROPERTY(bool showsCode READ showsCode WRITE setShowsCode NOTIFY showsCodeChanged)
    Q_PROPERTY(bool needsAIApp READ needsAIApp NOTIFY needsAIAppChanged)
    Q_PROPERTY(QString sentName READ sentName NOTIFY sentNameChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)
public:
    // Named after this computer, in passkey mode.
    explicit PairingDraft(QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    const QString& code() const { return m_code; }
    // Stores the text as the code field keeps it.
    void setCode(const QString& text);
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& error() const { return m_error; }
    void setError(const QString& error);
    const QString& note() const { return m_note; }
    void setNote(const QString& note);
    bool working() const { return m_working; }
    bool showsCode() const { return m_showsCode; }
    void setShowsCode(bool showsCode);
    bool needsAIApp() const { return m_needsAIApp; }

    // The name as typed, or "Mac" when it is only blanks (spaces and tabs; a line break counts).
    QString sentName() const;
    // Not working, and in code mode with a whole code.
    bool canContinue() const;
    bool hasWholeCode() const;

    // Pairs by the code; true once this Mac is paired. A short code, or an attempt under way, starts
    // nothing and changes nothing.
    QCoro::Task<bool> connect(PairingBridge& bridge);
    // The passkey sign-in that also pairs; true once this Mac is paired.
    QCoro::Task<bool> signIn(PairingBridge& bridge);

    // The same through the environment's bridge, for a form's own button; `ended` follows.
    Q_INVOKABLE void startConnect();
    Q_INVOKABLE void startSignIn();

    static inline const QString cancelledNote = QStringLiteral("Sign-in was cancelled. Nothing changed.");
    static QString noPasskeyError(const QString& appName);

signals:
    void environmentChanged();
    void codeChanged();
    void nameChanged();
    void errorChanged();
    void noteChanged();
    void workingChanged();
    void showsCodeChanged();
    void needsAIAppChanged();
    void sentNameChanged();
    void canContinueChanged();
    void ended(bool paired);

private:
    template <typename Field, typename Signal>
    void change(Field& field, Field value, Signal changed);
    // Refuses while an attempt runs; otherwise starts one, the last one's error and note gone.
    bool begin();
    void setWorking(bool working);
    void setNeedsAIApp(bool needsAIApp);
    PairingBridge* bridge() const;

    QPointer<AppEnvironment> m_environment;
    QString m_code;
    QString m_name;
    QString m_error;
    QString m_note;
    bool m_working = false;
    bool m_showsCode = false;
    bool m_needsAIApp = false;
};

} // namespace tandrel
