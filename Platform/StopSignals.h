#pragma once

#include <QObject>

class QSocketNotifier;

namespace tandrel {

// Turns SIGTERM and SIGINT into a Qt signal on the event loop, so the program stops between events
// and never in the middle of a write. One instance per process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tandrel
