#pragma once

#include <QByteArray>
#include <QQuickItem>

#include <QtQml/qqmlregistration.h>

class QDataStream;
class QPainter;

// An item whose picture follows from a few of its properties and its size alone. Each picture is
// painted once for its look and its size in device pixels and then shared by every item and window
// that shows it, for as long as the process keeps it: the same card, capsule or symbol in twenty
// rows, or in the next window opened, is not painted again. An item that paints nothing makes no
// node at all.
class TandrelCachedPaint : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit TandrelCachedPaint(QQuickItem* parent = nullptr);

    // The pictures painted so far and not yet pushed out of the cache, for tests and benchmarks.
    static int paintedPictures();

protected:
    // Writes everything besides the size that the picture depends on; writing nothing means there is
    // nothing to paint. Two items that write the same bytes show the same picture.
    virtual void describe(QDataStream& look) const = 0;
    // Paints the picture of an item of this size, in item coordinates; the device is scaled already.
    virtual void paint(QPainter* painter, const QRectF& bounds) const = 0;

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    // The key of the picture the node shows now.
    QByteArray m_shown;
};
