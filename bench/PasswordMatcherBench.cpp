// Cleaning time of the password matcher over texts full of near misses: every unit of the text is
// the password written in a mix of encodings, but for its last character, so each one carries the
// scan through every step of the password before it fails; one unit in a thousand is a whole match.
// Doubling the text may cost at most 2.5x: a scan that went back over a failed near miss, or that
// tried the encodings at every start anew, grows with the square of the near misses and fails.
// The number of matches cleaned is checked on every round, so none is left out.
#include "Interleaved.h"
#include "MacKit/Safari/PasswordForms.h"

#include <cstdio>

using namespace tandrel;

namespace {

const QByteArray secret = "Gr\xc3\xbc\xc3\x9f" "e-Pa55!word1";

QString nearMisses(int units)
{
    const QString miss = QStringLiteral("Gr%C3%BC&szlig;e-Pa55\\u0021word ");
    const QString hit = QStringLiteral("gR&#xFC;SSE-pa55!WORD1 ");
    QString text;
    text.reserve(units * miss.size());
    for (int i = 0; i < units; ++i)
        text += i % 1000 == 999 ? hit : miss;
    return text;
}

} // namespace

int main()
{
    const PasswordMatcher matcher(secret);
    const int units = 20000;
    const QString half = nearMisses(units);
    const QString full = nearMisses(2 * units);
    bool complete = true;
    const auto clean = [&](const QString& text, qsizetype matches) {
        return [&, matches] { complete &= matcher.cleaned(text).count(QStringLiteral("[password]")) == matches; };
    };
    const bench::Outcome outcome = bench::compare({ "password matcher: twice the near misses", 2.5, 7 },
        clean(full, 2 * units / 1000), clean(half, units / 1000));
    if (!complete) {
        std::fprintf(stderr, "a round did not clean every match\n");
        return 1;
    }
    return outcome.holds ? 0 : 1;
}
