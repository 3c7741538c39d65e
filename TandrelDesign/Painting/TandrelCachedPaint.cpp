/*
 * Paints an item into an image once and shows it through a texture node. At each node update the
 * subclass's description, class name, pixel size and scale form a key; a changed key fetches the
 * picture from the process-wide cache, or paints and stores it. Size and scale changes schedule
 * that update, and subclasses must call update() for their own properties.
 */
#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include <QCache>
#include <QDataStream>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>
#include <optional>

namespace {

// Windows may render on threads of their own, so the cache is shared under a lock. Its bound is in
// bytes: a few full-window backgrounds and every card, capsule and symbol of the windows open.
class Pictures {
public:
    std::optional<QImage> find(const QByteArray& key)
    {
        const QMutexLocker lock(&m_lock);
        const QImage* picture = m_cache.object(key);
        // Copied while the lock is held, since another thread's insert may evict the cached
        // object; the copy shares its pixels, so it is cheap.
        return picture ? std::optional(*picture) : std::nullopt;
    }

    void keep(const QByteArray& key, const QImage& picture)
    {
        const QMutexLocker lock(&m_lock);
        ++m_painted;
        // The cache owns the new image and drops one that alone exceeds the bound. The caller
        // still has its own copy to show.
        m_cache.insert(key, new QImage(picture), picture.sizeInBytes());
    }

    int painted()
    {
        const QMutexLocker lock(&m_lock);
        return m_painted;
    }

private:
    QMutex m_lock;
    // 32 << 20 is 33,554,432 bytes; a 1000 by 1000 picture at 4 bytes a pixel costs 4,000,000, so
    // eight of those fit.
    QCache<QByteArray, QImage> m_cache { 32 << 20 };
    int m_painted = 0;
};

Pictures& pictures()
{
    static Pictures shared;
    return shared;
}

} // namespace

TandrelCachedPaint::TandrelCachedPaint(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

int TandrelCachedPaint::paintedPictures()
{
    return pictures().painted();
}

QSGNode* TandrelCachedPaint::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    const qreal scale = window()->effectiveDevicePixelRatio();
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    QByteArray key;
    QDataStream look(&key, QIODevice::WriteOnly);
    describe(look);
    // Must come before the class name and size are added, as those would make the key non-empty
    // even when describe() wrote nothing.
    if (key.isEmpty() || pixels.isEmpty()) {
        delete node;
        m_shown.clear();
        return nullptr;
    }
    // The class name keeps two subclasses that write the same bytes apart.
    look << QByteArray(metaObject()->className()) << pixels << scale;

    if (!node) {
        node = window()->createImageNode();
        // The node then deletes its old texture when a new one is set or the node itself goes.
        node->setOwnsTexture(true);
        // A new node has no texture yet, so the key is forgotten to force one below.
        m_shown.clear();
    }
    if (key != m_shown) {
        std::optional<QImage> picture = pictures().find(key);
        if (!picture) {
            picture.emplace(pixels, QImage::Format_ARGB32_Premultiplied);
            // Lets paint() work in item coordinates while the image has device pixels.
            picture->setDevicePixelRatio(scale);
            picture->fill(Qt::transparent);
            QPainter painter(&*picture);
            paint(&painter, QRectF(0, 0, width(), height()));
            painter.end();
            pictures().keep(key, *picture);
        }
        node->setTexture(window()->createTextureFromImage(*picture));
        m_shown = key;
    }
    // The picture's own size, a part of a device pixel past the item at most: never stretched.
    node->setRect(QRectF(0, 0, pixels.width() / scale, pixels.height() / scale));
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

void TandrelCachedPaint::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size())
        update();
}

void TandrelCachedPaint::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}
