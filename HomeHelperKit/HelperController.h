#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "HomeHelperKit/HelperHost.h"
#include "HomeHelperKit/HelperLink.h"
#include "HomeHelperKit/HelperLinkRunner.h"
#include "HomeHelperKit/HelperSettings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// The helper's side of Apple Home: pairs the helper as a device of its own through a hand-off from
// the Mac app, turns Apple Home control on and off, and reports a status. Lives on one thread; its
// steps interleave only at the service calls and the link's start and stop.
class HelperController : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { failed, notPaired, off, running };
        Kind kind = Kind::notPaired;
        // For the person; set only for failed.
        QString text;

        static Status failed(const QString& text) { return { Kind::failed, text }; }
        static Status notPaired() { return { Kind::notPaired, {} }; }
        static Status off() { return { Kind::off, {} }; }
        static Status running() { return { Kind::running, {} }; }
        bool operator==(const Status&) const = default;
    };

    using MakeNonce = std::function<std::optional<QString>()>;
    // Milliseconds since 1970.
    using Clock = std::function<double()>;
    using Observer = std::function<void(const Status&)>;

    static const QString insecureText;
    static const QString fromTheSwitchText;
    static const QString loginItemText;
    static const QString somethingWrongText;

    // Reads the token store and the settings for the first status; contacts nothing.
    HelperController(DeviceAPI api, std::shared_ptr<HelperHost> host, std::shared_ptr<HelperSettings> settings,
        std::shared_ptr<HelperLinkRunner> link, MakeNonce makeNonce, Clock now, QObject* parent = nullptr);

    const Status& status() const { return m_status; }
    // Replaces any earlier observer and calls it at once with the current status.
    void observe(Observer observer);

    // Once, when the helper starts: drops a pairing that was never confirmed and starts Apple Home
    // control when it ran before, without calling the service.
    QCoro::Task<void> launched();
    QCoro::Task<void> handle(HelperLink link);
    // The service no longer knows the helper's token (its link was refused with a 401): the pairing
    // is forgotten and Apple Home control stops, so the status and the next hello say what is left.
    QCoro::Task<void> pairingLost();

    // The name the helper pairs under: the Mac's name trimmed, at most 48 characters, "Mac" when it is
    // blank, and " (Home)".
    static QString deviceName(const QString& name);

private:
    struct Nonce {
        QString value;
        double at = 0;
    };

    QCoro::Task<void> hello();
    QCoro::Task<void> pair(QString code);
    QCoro::Task<void> turnOn();
    QCoro::Task<void> startHome();
    QCoro::Task<void> turnOff();
    // Stops the link, and with it running and starting at login; false when the controller went
    // meanwhile.
    QCoro::Task<bool> stopHome();

    bool hasToken() const;
    bool isPaired() const;
    void deleteToken();
    void dropUnconfirmedToken();
    void forgetPairing();
    void setStatus(const Status& status);
    static QString errorText(std::exception_ptr error);

    DeviceAPI m_api;
    std::shared_ptr<HelperHost> m_host;
    std::shared_ptr<HelperSettings> m_settings;
    std::shared_ptr<HelperLinkRunner> m_link;
    MakeNonce m_makeNonce;
    Clock m_now;
    Status m_status;
    Observer m_onStatus;
    std::optional<Nonce> m_nonce;
};

} // namespace tandrel
