#pragma once
// Sound effects and background loops, synthesised from small recipes and written as Ogg Vorbis.
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

// Mono samples in -1..1 for an effect recipe (e.g. "click", "explosion", "pop3") of about `seconds`.
std::vector<float> synthEffect(const std::string& recipe, double seconds);
// A seamless loop: the returned buffer's end runs straight into its start.
std::vector<float> synthMusic(const std::string& mood, double seconds);
// Encodes mono samples as Ogg Vorbis at the given VBR quality (-0.1 .. 1.0); throws on failure.
void writeOgg(const std::string& path, const std::vector<float>& samples, float quality);

}  // namespace assetgen
