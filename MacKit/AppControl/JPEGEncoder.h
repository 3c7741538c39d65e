#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tandrel {

// Encodes a picture as JPEG at a quality from 0 to 100; none when it cannot.
class JPEGEncoder {
public:
    virtual ~JPEGEncoder();
    virtual std::optional<QByteArray> encode(const QImage& image, int quality) = 0;
};

// QImage's own JPEG writer.
class QtJPEGEncoder : public JPEGEncoder {
public:
    std::optional<QByteArray> encode(const QImage& image, int quality) override;
};

} // namespace tandrel
