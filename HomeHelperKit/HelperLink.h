#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tandrel {

// A link the Apple Home helper handles, scheme "tandrelhome". The Mac app opens hello, pair and
// stop; show is never opened: the Mac asks which program would open it, to know whether the helper
// is installed.
class HelperLink {
public:
    enum class Kind { pair, hello, start, stop, show };

    static constexpr auto scheme = "tandrelhome";
    // The helper's identity: its bundle identifier, and the name of its desktop entry with ".desktop".
    static constexpr auto helperIdentifier = "app.tandrel.home";
    static QString desktopEntry();

    static HelperLink pair(const QString& code) { return HelperLink(Kind::pair, code); }
    static HelperLink hello() { return HelperLink(Kind::hello); }
    static HelperLink start() { return HelperLink(Kind::start); }
    static HelperLink stop() { return HelperLink(Kind::stop); }
    static HelperLink show() { return HelperLink(Kind::show); }

    // None for a text that is not one of the helper's links. Scheme and host count in any case; a
    // pair link's fragment must normalise as a pairing code, which the link then holds.
    static std::optional<HelperLink> parse(const QString& text);
    static std::optional<HelperLink> from(const QUrl& url);

    Kind kind() const { return m_kind; }
    // The normalised code of a pair link; empty otherwise.
    const QString& code() const { return m_code; }
    // The code is appended as it is, without percent-encoding.
    QString text() const;
    QUrl url() const;

    bool operator==(const HelperLink&) const = default;

private:
    explicit HelperLink(Kind kind, QString code = {})
        : m_kind(kind)
        , m_code(std::move(code))
    {
    }

    Kind m_kind;
    QString m_code;
};

} // namespace tandrel
