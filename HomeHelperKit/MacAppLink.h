#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tandrel {

// A link the helper opens back to the Mac app, scheme "tandrelmac": ready with the helper's nonce,
// or running when Apple Home control already runs.
class MacAppLink {
public:
    enum class Kind { ready, running };

    static constexpr auto scheme = "tandrelmac";

    static MacAppLink ready(const QString& nonce) { return MacAppLink(Kind::ready, nonce); }
    static MacAppLink running() { return MacAppLink(Kind::running); }

    // None for a text that is not one of these links; a ready link's nonce must be valid and is kept
    // with its letter case.
    static std::optional<MacAppLink> parse(const QString& text);
    static std::optional<MacAppLink> from(const QUrl& url);

    Kind kind() const { return m_kind; }
    // The nonce of a ready link; empty otherwise.
    const QString& nonce() const { return m_nonce; }
    QString text() const;
    QUrl url() const;

    bool operator==(const MacAppLink&) const = default;

private:
    explicit MacAppLink(Kind kind, QString nonce = {})
        : m_kind(kind)
        , m_nonce(std::move(nonce))
    {
    }

    Kind m_kind;
    QString m_nonce;
};

} // namespace tandrel
