// Modular powers with SRP's 3072-bit prime: BigUInt::power beside OpenSSL's BN_mod_exp on the same
// random base and exponent, at the exponent sizes of a pairing (256, 512 and 1025 bits) and a full
// 3072 bits, in interleaved rounds. Prints each size's ratio (target: within 30x) and exits 1 past it
// (try a `usleep(100000)` in `BigUInt::power` to see it).
//
// The bar catches gross faults of the schoolbook arithmetic: a division by repeated subtraction, a
// copy of the operands inside the inner loops or a power that reduces only at the end each make the
// ratio hundreds of times larger and fail it. Both sides get the same exponent with its top bit
// set, so neither skips the squarings, and every result is compared before anything is timed.
#include "MacKit/Companion/BigUInt.h"
#include "MacKit/Companion/SRPClient.h"
#include "bench/Interleaved.h"

#include <openssl/bn.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

using namespace tandrel;

namespace {

const int sizes[] = { 256, 512, 1025, 3072 };

using Number = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

Number toBN(const BigUInt& value)
{
    const QByteArray bytes = value.bytes();
    return Number(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr), BN_free);
}

// A random number of exactly that many bits.
BigUInt randomBits(std::mt19937_64& random, int bits)
{
    std::vector<BigUInt::Limb> limbs(static_cast<size_t>((bits + 31) / 32));
    for (auto& limb : limbs)
        limb = BigUInt::Limb(random());
    const int top = (bits - 1) % 32;
    limbs.back() &= top == 31 ? 0xFFFFFFFF : (BigUInt::Limb(1) << (top + 1)) - 1;
    limbs.back() |= BigUInt::Limb(1) << top;
    return BigUInt(std::move(limbs));
}

struct Case {
    BigUInt base;
    BigUInt exponent;
};

Case makeCase(int bits)
{
    std::mt19937_64 random(static_cast<quint64>(bits));
    return { randomBits(random, 3072) % SRPClient::N(), randomBits(random, bits) };
}

bool resultsAgree()
{
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    for (const int bits : sizes) {
        const Case c = makeCase(bits);
        Number expected(BN_new(), BN_free);
        BN_mod_exp(expected.get(), toBN(c.base).get(), toBN(c.exponent).get(), toBN(SRPClient::N()).get(), ctx.get());
        if (BN_cmp(toBN(c.base.power(c.exponent, SRPClient::N())).get(), expected.get()) != 0)
            return false;
    }
    return true;
}

} // namespace

int main()
{
    if (!resultsAgree()) {
        std::fprintf(stderr, "BigUInt::power and BN_mod_exp disagree; nothing was timed\n");
        return 1;
    }
    bool ok = true;
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    for (const int bits : sizes) {
        const Case c = makeCase(bits);
        const Number base = toBN(c.base), exponent = toBN(c.exponent), modulus = toBN(SRPClient::N());
        Number result(BN_new(), BN_free);
        // A few powers a round, so the small exponents are not timed in single microseconds.
        const int repeats = std::max(1, 3072 / bits) * 4;
        size_t sink = 0;
        ok &= bench::compare({ "power, " + std::to_string(bits) + "-bit exponent / BN_mod_exp", 30, 7 },
                             [&] {
                                 for (int i = 0; i < repeats; ++i)
                                     sink += c.base.power(c.exponent, SRPClient::N()).bytes().size();
                             },
                             [&] {
                                 for (int i = 0; i < repeats; ++i)
                                     BN_mod_exp(result.get(), base.get(), exponent.get(), modulus.get(), ctx.get());
                             })
                  .holds;
        std::printf("(%zu)\n", sink % 2);
    }
    return ok ? 0 : 1;
}
