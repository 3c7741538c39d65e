#pragma once

#include <QString>

#include <array>
#include <optional>

// One step of the type scale. leading is the line height as a multiple of the size, carried for
// callers; tracking is letter spacing in logical pixels.
struct TandrelTypeRole {
    enum class Face { display, text, label, mono };

    QString name;
    double size = 0;
    Face face = Face::text;
    double leading = 1;
    double tracking = 0;

    // Doubles compare numerically, so a role with a NaN field equals no role.
    bool operator==(const TandrelTypeRole&) const = default;

    static QString toRaw(Face face);
    static std::optional<Face> faceFromRaw(const QString& raw);
};

namespace TandrelType {
using Face = TandrelTypeRole::Face;
inline const TandrelTypeRole eyebrow{QStringLiteral("eyebrow"), 12, Face::label, 1.4, 1.44};
inline const TandrelTypeRole caption{QStringLiteral("caption"), 12, Face::text, 1.3, 0};
inline const TandrelTypeRole footnote{QStringLiteral("footnote"), 13, Face::text, 1.35, 0};
inline const TandrelTypeRole callout{QStringLiteral("callout"), 16, Face::text, 1.4, 0};
inline const TandrelTypeRole body{QStringLiteral("body"), 17, Face::text, 1.45, 0};
inline const TandrelTypeRole headline{QStringLiteral("headline"), 21, Face::display, 1.22, 0};
inline const TandrelTypeRole title{QStringLiteral("title"), 28, Face::display, 1.22, 0};
inline const TandrelTypeRole largeTitle{QStringLiteral("largeTitle"), 34, Face::display, 1.16, 0};
inline const TandrelTypeRole hero{QStringLiteral("hero"), 44, Face::display, 1.16, 0};
inline const TandrelTypeRole button{QStringLiteral("button"), 17, Face::text, 1.2, 0.4};

// The scale from eyebrow to hero; button stands apart.
inline const std::array<TandrelTypeRole, 9> scale{eyebrow, caption, footnote, callout, body,
                                                   headline, title, largeTitle, hero};

// One of the ten roles by its name.
std::optional<TandrelTypeRole> named(const QString& name);
} // namespace TandrelType
