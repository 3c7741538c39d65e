#pragma once

#include <QList>
#include <QString>

#include <optional>

// A place an AI agent can reach: in the cloud or on this device.
struct TandrelSource {
    enum class Reach { cloud, device };

    QString id;
    QString name;
    QString symbol;
    Reach reach = Reach::cloud;

    bool operator==(const TandrelSource&) const = default;

    // The twelve built-in places, mail first.
    static const QList<TandrelSource>& all();
    static QString toRaw(Reach reach);
    static std::optional<Reach> reachFromRaw(const QString& raw);
};
