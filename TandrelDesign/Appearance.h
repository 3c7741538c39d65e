#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The appearance every dynamic colour resolves against, one for the process. Qt 6.4 names no colour
// scheme, so it follows the lightness of the application palette's window colour, at start and at
// each palette change; TANDREL_APPEARANCE=light|dark fixes it instead. Reduced motion follows the
// desktop's animations switch, and is off where the desktop has none.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    static Appearance* instance();
    static Appearance* create(QQmlEngine*, QJSEngine* engine);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

signals:
    void darkChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance();
    void followDesktopAnimations();

    bool m_dark = false;
    bool m_reduceMotion = false;
};
