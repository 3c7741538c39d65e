#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "Platform/Defaults.h"
#include "Platform/Keychain.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace tandrel {

class ActivityLog;
class BridgeGlue;
class HTTPTransport;
class Lifecycle;
class ProcessRunner;
class ScriptLibrary;
class SystemEvents;

// The one application model: builds every service of the app in order and owns them. It wires; the
// parts do the work.
class AppModel : public QObject {
    Q_OBJECT
public:
    // What the model is built on: the platform's stores and the machine's events, so tests can hand in
    // their own.
    struct Environment {
        QString supportFolder;
        JSONObject info;
        std::shared_ptr<Keychain> keychain;
        std::shared_ptr<Defaults> defaults;
        std::shared_ptr<HTTPTransport> transport;
        SystemEvents* events = nullptr; // not owned
        std::chrono::milliseconds recheckEvery { 30'000 };
    };

    explicit AppModel(Environment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // Attaches the bridge (which connects when this Mac is paired) and starts watching the machine.
    void start();

    Defaults& defaults() { return *m_environment.defaults; }
    ActivityLog& log() { return *m_log; }
    ScriptLibrary& library() { return *m_library; }
    ProcessRunner& processes() { return *m_processes; }
    BridgeGlue& bridge() { return *m_bridge; }
    const QString& appName() const { return m_appName; }

private:
    Environment m_environment;
    QString m_appName;
    std::unique_ptr<ActivityLog> m_log;
    std::unique_ptr<ScriptLibrary> m_library;
    std::unique_ptr<ProcessRunner> m_processes;
    std::unique_ptr<BridgeGlue> m_bridge;
    std::unique_ptr<Lifecycle> m_lifecycle;
};

} // namespace tandrel
