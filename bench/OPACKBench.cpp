// Decoding time of OPACK messages whose cost a naive remembered list would make grow with the size
// of the remembered values or with their number. Prints every figure; exits 1 when a target is missed.
//
// 1. N back-references to a 1 MB text, beside the floor of N back-references to a 1-byte text:
//    within 2x. A back-reference that copies, hashes or compares the text it resolves makes the
//    first case about a million times the floor and fails.
// 2. N distinct 4-byte texts at N and 2N: doubling N costs at most 2.5x. Remembering by a linear
//    search of the list makes it quadratic (about 4x) and fails.
// Each case's decoded value is checked (item count and sizes), so none is skipped or cut short.
#include "MacKit/Companion/OPACK.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace tandrel;

namespace {

QByteArray terminated(const QByteArray& items) { return "\xdf" + items + "\x03"; }

QByteArray text(const QByteArray& bytes)
{
    return OPACK(QString::fromLatin1(bytes)).encoded();
}

// The best of a few runs, in milliseconds. The first decode is checked in full, untimed (copying
// the items out to check them would disturb the allocator the timed runs use); each timed run's
// value is checked to be the array, so none can be left out.
double timeDecode(const QByteArray& message, size_t items, qsizetype lastSize)
{
    const auto array = OPACK::decode(message).arrayValue();
    if (!array || array->size() != items || array->back().stringValue()->size() != lastSize) {
        std::fprintf(stderr, "opack bench: the message did not decode to what it holds\n");
        std::exit(2);
    }
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const OPACK value = OPACK::decode(message);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (value.type() != OPACK::Type::Array)
            std::exit(2);
        best = std::min(best, ms);
    }
    return best;
}

QByteArray distinctTexts(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += text(QByteArray::number(i, 36).rightJustified(4, '0'));
    return terminated(items);
}

} // namespace

int main()
{
    bool ok = true;
    const int n = 200000;
    const QByteArray big(1 << 20, 'x');
    const QByteArray refs(n, '\xa0');
    const double bigRefs = timeDecode(terminated(text(big) + refs), n + 1, big.size());
    const double floorRefs = timeDecode(terminated(text("y") + refs), n + 1, 1);
    std::printf("opack: %d back-references to a 1 MB text: %.2f ms; to a 1-byte text: %.2f ms; ratio %.2f (target <= 2)\n",
        n, bigRefs, floorRefs, bigRefs / floorRefs);
    ok &= bigRefs <= 2 * floorRefs;

    const double half = timeDecode(distinctTexts(100000), 100000, 4);
    const double full = timeDecode(distinctTexts(200000), 200000, 4);
    std::printf("opack: distinct 4-byte texts: 100000 in %.2f ms, 200000 in %.2f ms; ratio %.2f (target <= 2.5)\n",
        half, full, full / half);
    ok &= full <= 2.5 * half;
    return ok ? 0 : 1;
}
