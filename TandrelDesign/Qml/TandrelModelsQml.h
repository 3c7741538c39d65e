#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

// The design's models for QML, each a singleton of its model's name. Risks are their raw numbers,
// biometry kinds their raw texts, tones their names; an unknown value gives empty texts.

class TandrelRiskQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelRisk)
    QML_SINGLETON
    Q_PROPERTY(QVariantList allCases READ allCases CONSTANT)

public:
    using QObject::QObject;

    QVariantList allCases() const;
    Q_INVOKABLE QString title(int risk) const;
    Q_INVOKABLE QString symbol(int risk) const;
    Q_INVOKABLE QString explanation(int risk) const;
    Q_INVOKABLE QString tone(int risk) const;
};

class TandrelBiometryQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelBiometry)
    QML_SINGLETON
    // Asked afresh on every read.
    Q_PROPERTY(QString current READ current)

public:
    using QObject::QObject;

    QString current() const;
    Q_INVOKABLE QString name(const QString& biometry) const;
    Q_INVOKABLE QString symbol(const QString& biometry) const;
    Q_INVOKABLE QString approveTitle(const QString& biometry) const;
};

class TandrelSourceQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelSource)
    QML_SINGLETON
    // Each place as an object of id, name, symbol and reach ("cloud" or "device").
    Q_PROPERTY(QVariantList all READ all CONSTANT)

public:
    using QObject::QObject;

    QVariantList all() const;
    // The place of that id, or an empty object.
    Q_INVOKABLE QVariantMap named(const QString& id) const;
};

class TandrelAbilityQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelAbility)
    QML_SINGLETON

public:
    using QObject::QObject;

    // One object of symbol and text for each scope key, in order.
    Q_INVOKABLE QVariantList list(const QStringList& scopes) const;
};

class TandrelAppConnectQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelAppConnect)
    QML_SINGLETON
    Q_PROPERTY(QString codeWarning READ codeWarning CONSTANT)

public:
    using QObject::QObject;

    QString codeWarning() const;
    Q_INVOKABLE QString allowTitle(const QString& client) const;
    Q_INVOKABLE QString matchText(int number) const;
    Q_INVOKABLE QString connectedText(const QString& client, bool deviceOnly, const QString& deviceName) const;
};

class TandrelCapabilityQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelCapability)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The label of a capability by kind ("unavailable", "runsNow" or "needsTap") and, when
    // unavailable, its reason: an object of text and tone.
    Q_INVOKABLE QVariantMap label(const QString& kind, const QString& text = QString()) const;
};

class TandrelRelativeDateQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelRelativeDate)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString text(const QDateTime& moment, const QDateTime& now) const;
};
