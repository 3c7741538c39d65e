#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Keychain/KeychainAudit.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::KeychainAudit {

namespace {

// Whether the code units [start, end) form a user-perceived character of their own. Only the code
// points next to it decide (a Prepend before, an Extend, ZWJ or SpacingMark after), so a small window
// around it is enough and the whole text is never segmented. No Prepend character comes before
// U+0600 and none of the others before U+0300, so plain neighbours need no segmenting at all.
bool standsAlone(const QString& text, qsizetype start, qsizetype end)
{
    const bool plainBefore = start == 0 || text[start - 1].unicode() < 0x0600;
    const bool plainAfter = end == text.size() || text[end].unicode() < 0x0300;
    if (plainBefore && plainAfter)
        return true;
    const qsizetype from = std::max<qsizetype>(0, start - 2);
    const qsizetype to = std::min(text.size(), end + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(start - from);
    if (!finder.isAtBoundary())
        return false;
    finder.setPosition(end - from);
    return finder.isAtBoundary();
}

struct Role {
    std::array<const char16_t*, 5> names;
};

const Role passwordRole { { u"password", u"login_password", u"pass", nullptr, nullptr } };
const Role titleRole { { u"title", u"name", nullptr, nullptr, nullptr } };
const Role urlRole { { u"url", u"website", u"login_uri", u"uri", u"web site" } };
const Role usernameRole { { u"username", u"login_username", u"user", u"email", u"login" } };

// The leftmost header cell that names the role.
std::optional<qsizetype> columnOf(const QStringList& header, const Role& role)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = withoutBlanks(header[i]).toLower();
        for (const char16_t* candidate : role.names)
            if (candidate && name == QStringView(candidate))
                return i;
    }
    return std::nullopt;
}

QString cellAt(const QStringList& row, const std::optional<qsizetype>& column)
{
    return column && *column < row.size() ? row[*column] : QString();
}

QString hostForm(const QString& url)
{
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : url;
}

} // namespace

QString withoutBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    return text.mid(first, last - first);
}

std::vector<QStringList> csvRows(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const qsizetype size = text.size();
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    // Units go to the cell in runs, from `run` up to the delimiter that ends them.
    qsizetype run = i;
    const auto takeRun = [&] { cell += QStringView(text).mid(run, i - run); };
    const auto endCell = [&] { row << std::exchange(cell, QString()); };
    const auto endRow = [&] {
        endCell();
        if (!(row.size() == 1 && row.first().isEmpty()))
            rows.push_back(row);
        row.clear();
    };
    // Each delimiter found is checked as a character of its own; every other unit stays in the run.
    while (i < size) {
        const QChar c = text[i];
        if (!quoted && (c == u'\r' || c == u'\n')) {
            // Line breaks always stand alone; a carriage return and a line feed are one.
            takeRun();
            endRow();
            i += c == u'\r' && i + 1 < size && text[i + 1] == u'\n' ? 2 : 1;
            run = i;
            continue;
        }
        if (!(c == u'"' || (c == u',' && !quoted)) || !standsAlone(text, i, i + 1)) {
            ++i;
            continue;
        }
        takeRun();
        if (c == u',') {
            endCell();
        } else if (!quoted) {
            quoted = true;
        } else if (i + 1 == size) {
            run = ++i;
            break;
        } else if (text[i + 1] == u'"' && standsAlone(text, i + 1, i + 2)) {
            cell += u'"';
            ++i;
        } else {
            quoted = false;
        }
        run = ++i;
    }
    takeRun();
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

std::vector<Entry> parseExport(const QString& text)
{
    const std::vector<QStringList> rows = csvRows(text);
    if (rows.empty())
        throw ExecutorError(u"That file is empty."_s, ErrorCode::failed);
    const QStringList& header = rows.front();
    const auto password = columnOf(header, passwordRole);
    if (!password)
        throw ExecutorError(u"That file has no Password column. Export it from the Passwords app with File > Export All Passwords (a .csv file)."_s,
            ErrorCode::failed);
    const auto title = columnOf(header, titleRole);
    const auto url = columnOf(header, urlRole);
    const auto username = columnOf(header, usernameRole);

    std::vector<Entry> entries;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const QString secret = cellAt(row, password);
        if (secret.isEmpty())
            continue;
        const QString address = cellAt(row, url).trimmed();
        const std::optional<QString> website = address.isEmpty() ? std::nullopt : std::optional(hostForm(address));
        const QString named = cellAt(row, title).trimmed();
        entries.push_back({ std::nullopt, !named.isEmpty() ? named : website.value_or(u"(no name)"_s), website,
            cellAt(row, username).trimmed(), std::nullopt, secret });
    }
    return entries;
}

} // namespace tandrel::KeychainAudit
