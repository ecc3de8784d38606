#pragma once

// Seeds that plant a raw value the bounded draw rejects at a chosen position of the
// real SplitMix64 stream: the rejection path of every walk, the vector lanes
// included, reached without a mix of the test's own.

#include "random.h"

#include <cstdint>

// Undoes the SplitMix64 finaliser, to build a state whose next raw value is chosen.
inline std::uint64_t UnMix(std::uint64_t z)
{
    auto inverse = [](std::uint64_t a) {
        std::uint64_t x = a; // Newton's iteration for the inverse of an odd number
        for (int i = 0; i < 6; ++i)
            x *= 2 - a * x;
        return x;
    };
    auto unXorShift = [](std::uint64_t y, int shift) {
        std::uint64_t x = y;
        for (int s = shift; s < 64; s += shift)
            x ^= y >> s;
        return x;
    };
    z = unXorShift(z, 31);
    z *= inverse(0x94D049BB133111EBULL);
    z = unXorShift(z, 27);
    z *= inverse(0xBF58476D1CE4E5B9ULL);
    return unXorShift(z, 30);
}

// A seed whose draw at `position` gets the raw value 0, which Draw(5) and Draw(6)
// reject: each SplitMix64 output gives two draws, its high half first.
inline std::uint64_t SeedRejectingAt(std::uint64_t position)
{
    const std::uint64_t output = position % 2 == 0 ? 0x00000000DEADBEEFULL : 0xDEADBEEF00000000ULL;
    return UnMix(output) - (position / 2 + 1) * tallimo::TRandom::kGamma;
}
