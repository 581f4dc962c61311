#pragma once
// Free helpers the whole game shares: text conversion and splitting of server records, the text
// font, time, random numbers, thousands separators and the nine-slice picture builder.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "eng/Node.h"

// The game's own texts are GBK; the screen wants UTF-8. Empty when the text is not valid GBK.
std::string a2u(const char* gbk);
inline std::string a2u(const std::string& gbk) { return a2u(gbk.c_str()); }
// The name of the game's text font, "黑体", in UTF-8 as the engine's font list has it.
const std::string& heitiFont();
// iconv between two character sets: 0 on success, -1 on failure (output is zero-terminated
// when there is room).
int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen);

// Pieces of a server text: 0 for "", else separators + 1.
int GetCount(const std::string& text, char separator);
// Fills the shared split table with the pieces of `text` (at most 20000 of them).
void DivString(const std::string& text, char separator);
// Piece `index` of the text, empty when there is none. Lookups in the same text split it once.
std::string GetStrByIndex(const std::string& text, int index, char separator);
// Every piece the split table holds for `text` (at most 20000), copied out. Nested records use
// this: splitting an inner piece would otherwise throw the outer text out of the table and every
// further outer lookup would split it again.
std::vector<std::string> GetAllStr(const std::string& text, char separator);
// The value of the piece that starts with `name` (followed by one character, normally '='),
// or "0" when no piece does.
std::string GetStrByValue(const std::string& text, const std::string& name, char separator);

constexpr int kSplitSlots = 20000;
constexpr size_t kSplitPieceMax = 19999;

// "m:ss" with the seconds as two digits.
std::string getSecondsToTime(int seconds);
std::string strAddComma(const std::string& digits);
std::string strDeleteComma(const std::string& text);
bool isFileExist(const char* path);

// Seconds since the epoch, from the engine's clock.
int getNowTimeSecond();
// The local hour of day, 0 to 23.
int getHourTime();
// Day runs from 6:00 to 17:59: the round's background and its music both follow it.
inline bool isDayHour(int hour) { return hour >= 6 && hour <= 17; }
// Processor time used by the process, in whole seconds.
int getTotalSecond();
// A number in 0 .. n-1 from the 48-bit generator, re-seeded from the clock's milliseconds on
// every call (two calls in one millisecond agree); 0 when n is 0.
int getRandNums(int n);

// A W x H node built from the nine equal cells of `picture`: corners as they are, edges
// stretched one way, the centre both ways.
// The breathing of the buttons and icons the eye should go to (the Start buttons, reward icons):
// 1.05 in 0.5 s, 1 in 0.3 s, 0.9 in 0.5 s, 1 in 0.3 s, forever.
void runPulse(eng::Node* node);

std::shared_ptr<eng::Node> PictureZoom9(const std::string& picture, eng::Size size);
