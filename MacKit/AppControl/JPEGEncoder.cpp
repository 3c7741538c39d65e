/*
 * Encodes a picture into a byte array through an in-memory buffer; a failed open or save discards
 * any partial bytes.
 */
#include "MacKit/AppControl/JPEGEncoder.h"

#include <QBuffer>

namespace tandrel {

JPEGEncoder::~JPEGEncoder() = default;

std::optional<QByteArray> QtJPEGEncoder::encode(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", quality))
        return std::nullopt;
    return bytes;
}

} // namespace tandrel
