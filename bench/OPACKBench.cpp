// Decoding time of OPACK messages whose cost a naive remembered list would make grow with the size
// of the remembered values or with their number, each in rounds interleaved with its floor. Prints
// every figure; exits 1 when a target is missed (try a `usleep(100000)` in `OPACK::decode`).
//
// 1. N back-references to a 1 MB text, beside the floor of N back-references to a 1-byte text:
//    within 2x. A back-reference that copies, hashes or compares the text it resolves makes the
//    first case about a million times the floor and fails.
// 2. N distinct 4-byte texts at N and 2N: doubling N costs at most 2.5x. Remembering by a linear
//    search of the list makes it quadratic (about 4x) and fails.
// Each case's decoded value is checked (item count and sizes), so none is skipped or cut short.
#include "MacKit/Companion/OPACK.h"
#include "bench/Interleaved.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace tandrel;

namespace {

QByteArray terminated(const QByteArray& items) { return "\xdf" + items + "\x03"; }

QByteArray text(const QByteArray& bytes)
{
    return OPACK(QString::fromLatin1(bytes)).encoded();
}

// The first decode is checked in full, untimed (copying the items out to check them would disturb
// the allocator the timed runs use); each timed decode's value is checked to be the array, so none can
// be left out.
void check(const QByteArray& message, size_t items, qsizetype lastSize)
{
    const auto array = OPACK::decode(message).arrayValue();
    if (!array || array->size() != items || array->back().stringValue()->size() != lastSize) {
        std::fprintf(stderr, "opack bench: the message did not decode to what it holds\n");
        std::exit(2);
    }
}

std::function<void()> decoding(const QByteArray& message)
{
    return [&message] {
        if (OPACK::decode(message).type() != OPACK::Type::Array)
            std::exit(2);
    };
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
    const int n = 200000;
    const QByteArray big(1 << 20, 'x');
    const QByteArray refs(n, '\xa0');
    const QByteArray bigRefs = terminated(text(big) + refs);
    const QByteArray floorRefs = terminated(text("y") + refs);
    check(bigRefs, n + 1, big.size());
    check(floorRefs, n + 1, 1);
    bool ok = bench::compare({ "opack 200 000 back-references to 1 MB / to 1 byte", 2, 9 }, decoding(bigRefs),
                             decoding(floorRefs))
                  .holds;

    const QByteArray half = distinctTexts(100000);
    const QByteArray full = distinctTexts(200000);
    check(half, 100000, 4);
    check(full, 200000, 4);
    ok &= bench::compare({ "opack 200 000 distinct texts / 100 000", 2.5, 9 }, decoding(full), decoding(half)).holds;
    return ok ? 0 : 1;
}
