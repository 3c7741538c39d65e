#pragma once

#include "DeviceBridge/Services/AppleService.h"
#include "MacKit/Home/AppleHomeRow.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;
class AppleTVPairingStore;

// The Apple apps pane: a switch for each Apple service with one of its own, the Apple Home row,
// the paired Apple TVs with the way to forget one, and the Keychain switch. Everything shown is read
// from the model; every change goes to the settings, the Apple Home switch or the pairing store.
class AppleAppsPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // One row per service, each with "service", "title", "detail", "info", "on", "iconBundleID"
    // (empty when the app is not installed) and "messages" (the row with the Full Disk Access note).
    Q_PROPERTY(QVariantList serviceRows READ serviceRows NOTIFY changed)
    Q_PROPERTY(QString messagesNote READ messagesNote NOTIFY environmentChanged)
    Q_PROPERTY(bool keychainOn READ keychainOn NOTIFY changed)
    Q_PROPERTY(bool homeShown READ homeShown NOTIFY changed)
    // The Apple Home row: "detail", "on", "pill", "tone" and "enabled".
    Q_PROPERTY(QVariantMap homeRow READ homeRowMap NOTIFY changed)
    Q_PROPERTY(bool pairedShown READ pairedShown NOTIFY changed)
    // Each with "id" and "name", in the Finder's order of names.
    Q_PROPERTY(QVariantList pairedAppleTVs READ pairedList NOTIFY changed)
    Q_PROPERTY(int refresh READ refresh NOTIFY refreshChanged)
    Q_PROPERTY(bool forgetShown READ forgetShown NOTIFY forgettingChanged)
    Q_PROPERTY(QString forgetTitle READ forgetTitle NOTIFY forgettingChanged)
public:
    struct PairedAppleTV {
        QString id;
        QString name;
        bool operator==(const PairedAppleTV&) const = default;
    };

    struct HomeRow {
        QString detail;
        bool on = false;
        QString pill;
        QString tone;
        bool enabled = false;
        bool operator==(const HomeRow&) const = default;
    };

    // The line under each service's switch; the overview's tiles use it too.
    static const std::map<AppleService, QString>& serviceDetails();
    // The longer text behind a switch's info button.
    static const std::map<AppleService, QString>& serviceInfo();
    static QString messagesNote(const QString& appName);
    // The Apple Home row for the switch's state; the switch moves only while this Mac is paired and
    // no hand-off is under way.
    static HomeRow homeRow(const AppleHomeRow::State& state, bool paired);
    static QString forgetTitle(const std::optional<PairedAppleTV>& tv);

    // The stored pairings, sorted by name as the Finder sorts them.
    static QCoro::Task<QList<PairedAppleTV>> listPairedAppleTVs(AppleTVPairingStore& store);
    // Drops the TV's pairing and logs what happened. The list is read for the change, so a read
    // that fails saves nothing and no other pairing is lost.
    static QCoro::Task<void> forgetAppleTV(std::shared_ptr<AppleTVPairingStore> store, QPointer<ActivityLog> log,
        QString appName, PairedAppleTV tv);

    explicit AppleAppsPaneModel(QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    QVariantList serviceRows() const;
    QString messagesNote() const;
    bool keychainOn() const;
    bool homeShown() const;
    HomeRow homeRow() const;
    QVariantMap homeRowMap() const;
    bool pairedShown() const;
    const QList<PairedAppleTV>& paired() const { return m_paired; }
    QVariantList pairedList() const;
    int refresh() const { return m_refresh; }
    const std::optional<PairedAppleTV>& forgetting() const { return m_forgetting; }
    bool forgetShown() const { return m_forgetting.has_value(); }
    QString forgetTitle() const { return forgetTitle(m_forgetting); }

    // A service's switch by its raw value: stored changes are announced.
    Q_INVOKABLE void setServiceSwitch(const QString& service, bool on);
    Q_INVOKABLE void setAppleHome(bool on);
    // Opens the confirmation for a listed TV.
    Q_INVOKABLE void askToForget(const QString& id);
    Q_INVOKABLE void confirmForget();
    Q_INVOKABLE void cancelForget();
    // Reads the pairings again; `refresh` goes up once the list is read.
    Q_INVOKABLE void reload();

signals:
    void environmentChanged();
    void changed();
    void refreshChanged();
    void forgettingChanged();

private:
    static QCoro::Task<void> readPairings(QPointer<AppleAppsPaneModel> self, std::shared_ptr<AppleTVPairingStore> store);
    static QCoro::Task<void> forgetAndReread(QPointer<AppleAppsPaneModel> self, std::shared_ptr<AppleTVPairingStore> store,
        QPointer<ActivityLog> log, QString appName, PairedAppleTV tv);
    void setForgetting(std::optional<PairedAppleTV> tv);

    QPointer<AppEnvironment> m_environment;
    QList<QMetaObject::Connection> m_following;
    QList<PairedAppleTV> m_paired;
    std::optional<PairedAppleTV> m_forgetting;
    int m_refresh = 0;
};

} // namespace tandrel
