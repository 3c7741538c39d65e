#pragma once

#include "Tandrel/Headless/HeadlessOptions.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace tandrel {

class AppModel;
class LinkInbox;
class SystemEvents;

// The device program: the app's model without windows, run until a stop signal or until the service
// no longer knows this device. Says what happens on standard error; never a token.
class HeadlessDevice : public QObject {
    Q_OBJECT
public:
    // Exit statuses of the program.
    static constexpr int stopped = 0;
    static constexpr int failed = 1;
    static constexpr int notConfigured = 2;
    static constexpr int notPaired = 3;
    static constexpr int badCommandLine = 64;

    explicit HeadlessDevice(HeadlessOptions options, QObject* parent = nullptr);
    ~HeadlessDevice() override;

    void start();
    // Writes the activity log, stops the link and ends with `stopped`.
    void stop();

signals:
    void finished(int status);

private:
    QCoro::Task<void> run();
    void watch();
    void finish(int status);

    HeadlessOptions m_options;
    std::unique_ptr<SystemEvents> m_events;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<LinkInbox> m_inbox;
    bool m_finished = false;
};

} // namespace tandrel
