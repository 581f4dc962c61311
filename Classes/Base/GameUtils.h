#pragma once
// Free helpers the whole game shares: time read from the engine's clock and the game's random
// numbers.

// Seconds since the epoch.
int getNowTimeSecond();
// The local hour of day, 0 to 23.
int getHourTime();
// A number in 0 .. n-1 from the 48-bit generator, re-seeded from the clock's milliseconds on
// every call (two calls in one millisecond agree); 0 when n is 0.
int getRandNums(int n);
