// What a decode allocates, counted by replacing the program's operator new: every container the
// decoder builds or reserves goes through it.
#include "MacKit/Companion/OPACK.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

using namespace tandrel;

namespace {

// Counted only on the thread that measures, and only while it does.
thread_local bool counting = false;
thread_local size_t allocated = 0;

void* take(size_t size)
{
    if (counting)
        allocated += size;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* takeOrNull(size_t size) noexcept
{
    if (counting)
        allocated += size;
    return std::malloc(size ? size : 1);
}

struct Measured {
    std::optional<OPACK> value;
    QString error;
    size_t bytes = 0;
};

Measured decodeCounted(const QByteArray& message)
{
    Measured measured;
    allocated = 0;
    counting = true;
    try {
        measured.value = OPACK::decode(message);
    } catch (const OPACK::DecodeError& error) {
        measured.error = error.description;
    }
    counting = false;
    measured.bytes = allocated;
    return measured;
}

} // namespace

void* operator new(size_t size)
{
    return take(size);
}
void* operator new[](size_t size)
{
    return take(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return takeOrNull(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return takeOrNull(size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}

TEST(OPACKMemory, aDecodeHoldsWhatTheValueHoldsAndNeverMuchMoreThanTheBound)
{
    constexpr qsizetype frame = 4 << 20;
    constexpr size_t bound = OPACK::mostDecodedBytes;
    const struct {
        const char* name;
        QByteArray message;
        bool decodes;
        size_t most; // bytes the decode may allocate
    } cases[] = {
        // Millions of values the message could refer back to, but one distinct key and one value:
        // nothing to set aside for the others.
        { "a dictionary of one key given half a million times", "\xef" + QByteArray(1 << 20, '\x40') + "\x03", true,
            1 << 20 },
        // Millions of one-byte texts decode to an array of millions of values: more than the bound.
        { "an array of four million empty texts", "\xdf" + QByteArray(frame, '\x40') + "\x03", false, 1 << 20 },
        { "an array of four million references to one text", "\xdf\x41x" + QByteArray(frame, '\xa0') + "\x03", false,
            1 << 20 },
        // A long text is held as it is (UTF-16), well inside the bound.
        { "one text of four million bytes", "\x64" + QByteArray("\x00\x00\x40\x00", 4) + QByteArray(frame, 'x'), true,
            1 << 20 },
    };
    for (const auto& c : cases) {
        const Measured measured = decodeCounted(c.message);
        EXPECT_EQ(measured.value.has_value(), c.decodes) << c.name << ": " << measured.error.toStdString();
        if (!c.decodes)
            EXPECT_EQ(measured.error, OPACK::tooLargeText) << c.name;
        EXPECT_LE(measured.bytes, c.most) << c.name;
        EXPECT_LE(measured.bytes, bound) << c.name;
    }
}

TEST(OPACKMemory, anArrayOfUnknownLengthIsRefusedAsItPassesTheBound)
{
    // A terminated array inside a dictionary's value that the first walk can't count (the message
    // lacks its last terminator) grows as it is read; the bound stops it all the same.
    const QByteArray message = "\xe1\x41k\xdf" + QByteArray(3 << 20, '\x08');
    const Measured measured = decodeCounted(message);
    EXPECT_FALSE(measured.value);
    EXPECT_EQ(measured.error, OPACK::tooLargeText);
    EXPECT_LE(measured.bytes, 3 * OPACK::mostDecodedBytes)
        << "a growing array holds up to twice what it has, once while it moves";
}
