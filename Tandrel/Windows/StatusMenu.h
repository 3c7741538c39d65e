#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace tandrel {

class AppEnvironment;

// The status item's menu: the connection's state and last error as lines that do nothing, then the
// app's own commands. It follows the bridge and the pause flag; the status item draws it.
class StatusMenu : public QObject {
    Q_OBJECT
public:
    struct Line {
        // "state", "error", "open", "stop", "pause", "settings" or "quit".
        QString id;
        QString text;
        bool enabled = true;
        bool operator==(const Line&) const = default;
    };

    explicit StatusMenu(AppEnvironment& environment, QObject* parent = nullptr);

    std::vector<Line> lines() const;
    // Runs the line's command; a line without one does nothing.
    void trigger(const QString& id);

signals:
    void changed();
    // "Quit" was chosen; the program ends.
    void quitRequested();

private:
    bool paused() const;

    AppEnvironment& m_environment;
};

} // namespace tandrel
