#pragma once
// UTF-8 helpers for text that reaches the screen. The game's texts come from files and servers
// that we do not control, so every decoder here accepts any bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// Decodes the code point at `pos` and advances `pos` past it. A malformed or truncated sequence
// (overlong forms and surrogates included) yields U+FFFD and advances by one byte.
char32_t decodeUtf8(std::string_view s, size_t& pos);
// The same text with every malformed sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view s);
void appendUtf8(std::string& out, char32_t cp);
size_t utf8Length(std::string_view s);

}  // namespace eng
