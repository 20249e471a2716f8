#pragma once

#include <cstddef>

// Unbiased random numbers over the C library's generator (rand(), 0 to 2^31 - 1, read as digits
// of RS = 2^-31). All randomness of the game goes through these helpers; the generator is seeded
// once at start-up (randseed) and tests seed it with a fixed value or give it a source of their
// own (App/testing/RandomUtilsTesting.h).

// 1 with probability p, else 0, exactly for any p in [0, 1].
int randbiased(double p);
// An index 0 to n - 1 drawn over cumulative, non-decreasing bounds: slot i covers values at or
// above slots[i - 1] and below slots[i]; slots[n - 1] is never read (the last slot takes the
// rest). Meant for n >= 2; with fewer slots the answer is 0.
size_t randslot(const double slots[], size_t n);
// An integer uniformly in 0 to n - 1 without modulo bias (n >= 1).
size_t randrange(size_t n);
// A double uniformly in [0, 1) with 62 random bits.
double drand();
// Mixes fresh entropy (time, processor clock, a counter) into the seed, reseeds the generator
// and returns the new seed.
int randreseed();

// Seeds the generator (the start-up seed with the time; tests with a fixed value).
void randseed(unsigned int seed);

// The seed of the start-up: the current time in seconds, unless a fixed one is set (a host or
// test that replays a run from a seed). setStartupSeed(nullptr) goes back to the time.
unsigned int startupSeed();
void setStartupSeed(const unsigned int* seed);
