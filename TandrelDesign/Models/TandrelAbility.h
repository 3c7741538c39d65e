#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One thing an AI agent asks to be able to do, as the connect sheet shows it. Its identity is its
// text, so two scope keys with the same description are one row.
struct TandrelAbility {
    QString symbol;
    QString text;

    QString id() const { return text; }
    bool operator==(const TandrelAbility&) const = default;

    // One ability for each scope key, in order: the key's description, or the key itself when it
    // has none.
    static QList<TandrelAbility> list(const QStringList& scopes);
    static QString symbolOf(const QString& scope);
};
