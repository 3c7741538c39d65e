#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QUrl>

#include <optional>

namespace tandrel {

// The service configuration of one build, from the information dictionary.
struct BrandConfig {
    QString displayName;
    QUrl connectorURL; // always https when it comes from fromInfo
    std::optional<QUrl> supportURL;

    bool operator==(const BrandConfig&) const = default;

    // Nothing without a display name or without a connector URL whose scheme is exactly "https".
    static std::optional<BrandConfig> fromInfo(const JSONObject& info);

    QUrl accountURL() const;
    std::optional<QUrl> setupURL() const;
    std::optional<QUrl> privacyURL() const;
    std::optional<QUrl> privacyPage(const std::optional<QString>& section) const;

private:
    std::optional<QUrl> supportPage(const QString& path, const std::optional<QString>& fragment) const;
};

} // namespace tandrel
