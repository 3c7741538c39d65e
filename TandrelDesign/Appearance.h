#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The appearance every dynamic colour resolves against, one for the process. Qt 6.4 names no colour
// scheme, so it starts from the lightness of the platform palette's window colour;
// TANDREL_APPEARANCE=light|dark overrides that.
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

private:
    Appearance();

    bool m_dark = false;
    bool m_reduceMotion = false;
};
