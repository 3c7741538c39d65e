#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// What the Apps pane asks of the Mac beyond its switches: Screen Recording, read when the pane is
// built and again after a switch or the request changed something (it is not watched), and Safari.
class AppsPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(bool screenRecording READ screenRecording NOTIFY screenRecordingChanged)
public:
    static inline const QString safariBundleID = QStringLiteral("com.apple.Safari");

    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    // The capturer's answer; false without one.
    bool screenRecording() const { return m_screenRecording; }

    // Asks for Screen Recording; when it is not given, opens its System Settings pane. Either way the
    // abilities are announced again.
    Q_INVOKABLE void allowScreenRecording();
    // Starts Safari, or brings it forward, when it is installed.
    Q_INVOKABLE void openSafari();

signals:
    void environmentChanged();
    void screenRecordingChanged();

private:
    void readScreenRecording();

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    bool m_screenRecording = false;
};

} // namespace tandrel
