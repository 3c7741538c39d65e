// The password audit's two costs beside their floors, measured in the same run.
//
// Reading a 20 MiB Passwords export, against decoding the same bytes and splitting them at line feeds
// and commas into texts (QStringView::split): the reader does that and, at each comma or quote only,
// asks whether it stands as a character of its own. Target: within 3x. It fails when the reader walks
// the whole text by grapheme clusters (2.4-3.7x here before building any entry) or goes quadratic.
// The export is hard for it: accented and emoji titles, quoted cells holding commas, quotes and line
// breaks, and a Prepend character and combining accents beside delimiters; the run stops unless
// every row becomes an entry, so a reader that gave up early is never timed.
//
// The findings of 20 000 passwords against those of 10 000: the same mix doubled (reused groups,
// common, short, repeated and strong passwords, titles in many scripts), so the work has to stay
// linear apart from the sort. Target: within 2.5x. It fails when grouping or the common-password test
// scans the list per entry. Both run in rounds interleaved with their floors; exits 1 past a bound
// (to see it, add a `usleep(100000)` to `KeychainAudit::findings`).

#include "MacBridge/Keychain/KeychainAudit.h"
#include "bench/Interleaved.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace tandrel;

constexpr qsizetype exportBytes = 20 * 1024 * 1024;

const QStringList titles { QStringLiteral("Café Zürich"), QStringLiteral("北京 mail"), QStringLiteral("😀 diary"),
    QStringLiteral("Bank"), QStringLiteral("Crème brûlée"), QStringLiteral("ﾃｽﾄ shop") };

// Rows until the file holds 20 MiB; the number of rows is the number of entries it must give.
QByteArray exportText(qsizetype& rows)
{
    QString text = QStringLiteral("Title,URL,Username,Password,Notes,OTPAuth\n");
    rows = 0;
    while (text.toUtf8().size() < exportBytes) {
        QString chunk;
        for (int i = 0; i < 1000; ++i, ++rows) {
            const QString title = titles[rows % titles.size()] + QString::number(rows);
            chunk += QStringLiteral("\"%1, the \"\"best\"\"\",https://www.site%2.example/login,user%2@example.com,"
                                    "Pw%2!\u0600,ok\u0301,\"line one\nline two, with a comma\"\n")
                         .arg(title).arg(rows);
        }
        text += chunk;
    }
    return text.toUtf8();
}

std::vector<KeychainAudit::Entry> entries(int count)
{
    static const QStringList secrets { QStringLiteral("password1"), QStringLiteral("abc"), QStringLiteral("zzzzzzzzzz"),
        QStringLiteral("abcdefgh") };
    std::vector<KeychainAudit::Entry> made;
    made.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString title = titles[i % titles.size()] + QString::number(i);
        // A third are unique and strong, a third share one of a few hundred passwords, a third weak.
        const QString secret = i % 3 == 0   ? QStringLiteral("Vq7#pLm2$wXz9!%1").arg(i)
            : i % 3 == 1                    ? QStringLiteral("Shared#Pw%1!xQ").arg(i % 300)
                                            : secrets[i % secrets.size()];
        made.push_back({ QStringLiteral("id%1").arg(i), title, QStringLiteral("www.site%1.example").arg(i),
            QStringLiteral("user%1@example.com").arg(i), QDateTime::currentDateTimeUtc().addDays(-(i % 800)), secret });
    }
    return made;
}

} // namespace

int main()
{
    qsizetype rows = 0;
    const QByteArray bytes = exportText(rows);
    size_t sink = 0;
    bool holds = bench::compare({ "parseExport of 20 MiB / decoding and splitting it", 3, 7 },
        [&] {
            const auto read = KeychainAudit::parseExport(QString::fromUtf8(bytes));
            if (qsizetype(read.size()) != rows) {
                std::fprintf(stderr, "the export gave %zu entries of %lld rows; nothing is timed\n", read.size(), (long long)rows);
                std::exit(1);
            }
            sink += read.size();
        },
        [&] {
            const QString text = QString::fromUtf8(bytes);
            std::vector<QString> cells;
            for (const QStringView line : QStringView(text).split(u'\n'))
                for (const QStringView cell : line.split(u','))
                    cells.push_back(cell.toString());
            sink += cells.size();
        }).holds;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto findingsOf = [&](const std::vector<KeychainAudit::Entry>& audited) {
        return [&] {
            const auto found = KeychainAudit::findings(audited, std::nullopt, now);
            if (found.size() < audited.size() / 2) {
                std::fprintf(stderr, "only %zu findings of %zu entries; nothing is timed\n", found.size(), audited.size());
                std::exit(1);
            }
            sink += found.size();
        };
    };
    const auto twenty = entries(20000);
    const auto ten = entries(10000);
    // Twice the entries is twice the work; the margin above 2x is for the larger set's cache misses.
    holds &= bench::compare({ "findings of 20 000 / of 10 000", 2.5, 21 }, findingsOf(twenty), findingsOf(ten)).holds;
    std::printf("(%zu)\n", sink % 2);
    return holds ? 0 : 1;
}
