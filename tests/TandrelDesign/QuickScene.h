#pragma once

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// One QML object (mostly an item) from source text (with QtQuick and TandrelDesign imported), drawn in an offscreen
// window of a given size, for reading the grab at named points and the items' geometry.
class QuickScene {
public:
    QuickScene(const QString& qml, int width, int height);
    ~QuickScene();

    // Empty when the text did not compile; the reason goes to the test's output.
    explicit operator bool() const { return m_object != nullptr; }
    QString errors() const { return m_errors; }

    // The root as an item, or null for a root that is a plain object.
    QQuickItem* root() const { return m_root; }
    QObject* object() const { return m_object.get(); }
    QQuickWindow& window() { return m_window; }
    // A descendant by object name, or null.
    QQuickItem* item(const QString& objectName) const;
    static QQuickItem* item(QQuickItem* within, const QString& objectName);
    QImage grab();
    // A press and release of the left button at the item's centre.
    void click(QQuickItem* item);
    // Lets bindings, animations and timers run for a while.
    static void wait(int milliseconds);
    // Lets them run until the condition holds (true) or a safety limit passes (false): for what a
    // layout pass or a polish settles, which a busy machine may take longer to reach.
    static bool waitUntil(const std::function<bool()>& condition, int safetyMs = 10000);

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_object;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

// Sets the appearance for a scope and puts the light one back after it, as the tests start.
class AppearanceScope {
public:
    explicit AppearanceScope(bool dark);
    ~AppearanceScope();
};

// The pixel's 24-bit colour.
std::uint32_t rgbAt(const QImage& image, int x, int y);
// The largest difference of one channel.
int channelDistance(std::uint32_t a, std::uint32_t b);
// The sum of the three channels, a rough lightness for comparing two pixels of one grey-ish gradient.
int lightness(std::uint32_t rgb);
