/*
 * Generates sound effects and looping music as mono float samples and encodes them as Ogg Vorbis.
 * synthEffect and synthMusic each build a Synth, mix notes into its buffer by addition, and return
 * what finish gives back, scaled to a fixed peak. Nothing is clipped while mixing, so finish has
 * to come after the last note. Random values come from generators with fixed or name-derived
 * seeds, so repeated runs of one build give the same samples. writeOgg is separate from synthesis:
 * it takes any sample vector and streams it through the encoder to a file.
 */
#include "Audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Equal temperament around note 69 = 440 Hz: 12 notes up doubles the frequency, so 81 gives 880.
// Fractional notes work too.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mixing buffer plus the voices that draw into it. Times are in seconds and get turned into
// sample indices at kSampleRate; overlapping voices simply add up.
struct Synth {
  std::vector<float> buf;
  bool wrap = false;  // loops fold their tails back onto the start
  // Shared by tone and noiseHit, so the values a hit receives depend on how many were drawn before
  // it. Reordering noise calls changes the resulting sound.
  std::mt19937 rng{12345};

  // The extra sample keeps the buffer non-empty even for zero seconds.
  explicit Synth(double seconds) : buf(static_cast<size_t>(seconds * kSampleRate) + 1, 0.0f) {}

  void put(long i, double v) {
    long n = static_cast<long>(buf.size());
    // The double modulo also handles negative indices, since % keeps the sign in C++. With n =
    // 100, index 105 lands on 5 and -3 on 97. The buffer must not be empty here.
    if (wrap) i = ((i % n) + n) % n;
    // Without wrap, samples outside the buffer are dropped, so a note that runs past the end is
    // cut off rather than extending the sound.
    if (i >= 0 && i < n) buf[static_cast<size_t>(i)] += static_cast<float>(v);
  }

  // One tone: frequency glides exponentially from f0 to f1; attack/decay envelope; duty for squares.
  void tone(double start, double dur, double f0, double f1, double vol, Wave w, double attack = 0.005,
            double release = 0.05, double duty = 0.5, double vibrato = 0) {
    long s0 = static_cast<long>(start * kSampleRate);
    long n = static_cast<long>(dur * kSampleRate);
    // Phase counts cycles in the range 0 to 1 and is accumulated sample by sample. Computing it as
    // f * t instead would make the pitch wrong during a glide.
    double phase = 0;
    std::uniform_real_distribution<double> noise(-1, 1);
    // Last random value drawn for noise, kept until the phase wraps into a new cycle.
    double held = 0;
    for (long i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / kSampleRate;
      // Progress through the note from 0 to 1; the test avoids dividing by zero for a
      // single-sample note.
      double k = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
      // Equal time covers equal musical intervals: a glide from 400 to 1600 Hz passes 800 at the
      // midpoint. Both frequencies must be above zero.
      double f = f0 * std::pow(f1 / f0, k);
      // A 6 Hz wobble whose depth is one percent per unit, so vibrato 4 swings the pitch by 4%
      // either way.
      if (vibrato > 0) f *= 1 + 0.01 * vibrato * std::sin(2 * kPi * 6 * t);
      phase += f / kSampleRate;
      phase -= std::floor(phase);
      double v = 0;
      switch (w) {
        case Wave::Sine: v = std::sin(2 * kPi * phase); break;
        case Wave::Square: v = phase < duty ? 0.6 : -0.6; break;
        case Wave::Triangle: v = 4 * std::abs(phase - 0.5) - 1; break;
        case Wave::Saw: v = (2 * phase - 1) * 0.6; break;
        case Wave::Noise:
          // Sample-and-hold noise: the "frequency" sets its brightness.
          if (phase < f / kSampleRate + 1e-9) held = noise(rng);
          v = held;
          break;
      }
      double env = 1;
      if (t < attack) env = t / attack;
      double left = dur - t;
      // The release multiplies the attack instead of replacing it, so a note shorter than attack
      // plus release still starts and ends near zero but never reaches full volume.
      if (left < release) env *= std::max(0.0, left / release);
      put(s0 + i, v * env * vol);
    }
  }

  // A plucked note that decays exponentially (chiptune lead / bell).
  void pluck(double start, double dur, double note, double vol, Wave w, double decay = 6, double duty = 0.5) {
    // A zero or negative duration gives n <= 0 and the loop adds nothing, which matters to callers
    // that pass a remainder such as d - 0.05.
    long s0 = static_cast<long>(start * kSampleRate);
    long n = static_cast<long>(dur * kSampleRate);
    double f = midiHz(note), phase = 0;
    for (long i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / kSampleRate;
      phase += f / kSampleRate;
      phase -= std::floor(phase);
      // Waves other than Square and Triangle are played as a sine here, Saw and Noise included.
      double v = w == Wave::Square     ? (phase < duty ? 0.5 : -0.5)
                 : w == Wave::Triangle ? 4 * std::abs(phase - 0.5) - 1
                                       : std::sin(2 * kPi * phase);
      // The exponential sets how long the note rings: with decay 6 it is down to about 5% after
      // half a second. The 3 ms ramp removes the click of a sudden start, and the last 20 ms below
      // are forced to zero because the exponential never gets there.
      double env = std::exp(-decay * t) * std::min(1.0, t / 0.003);
      double left = dur - t;
      if (left < 0.02) env *= left / 0.02;
      put(s0 + i, v * env * vol);
    }
  }

  // A burst of low-passed noise for drums, impacts and explosions.
  void noiseHit(double start, double dur, double vol, double bright, double decay) {
    long s0 = static_cast<long>(start * kSampleRate);
    long n = static_cast<long>(dur * kSampleRate);
    std::uniform_real_distribution<double> noise(-1, 1);
    double lp = 0;
    // The filter moves this fraction of the way to each new random value. At 1 the noise passes
    // unfiltered; at 0.05 it becomes a dull rumble and also much quieter. The clamp keeps the
    // filter moving and stops it overshooting.
    double a = std::clamp(bright, 0.01, 1.0);
    for (long i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / kSampleRate;
      lp += a * (noise(rng) - lp);
      double env = std::exp(-decay * t) * std::min(1.0, t / 0.002);
      double left = dur - t;
      if (left < 0.01) env *= left / 0.01;
      put(s0 + i, lp * env * vol);
    }
  }

  // Plays the notes one after another, step seconds apart. With len left at 0 each rings for 2.5
  // steps and overlaps its successors: a step of 0.07 starts notes at 0, 0.07, 0.14 and so on,
  // each lasting 0.175 s.
  void arpeggio(double start, const std::vector<double>& notes, double step, double vol, Wave w, double len = 0) {
    for (size_t i = 0; i < notes.size(); ++i)
      pluck(start + step * static_cast<double>(i), len > 0 ? len : step * 2.5, notes[i], vol, w, 5);
  }

  // Scales the loudest sample to peak, so the vol arguments only set the balance between layers,
  // not the final loudness. It changes buf in place, and a second call would apply the fades
  // again.
  std::vector<float> finish(double peak = 0.85) {
    float m = 0;
    for (float v : buf) m = std::max(m, std::abs(v));
    // A silent buffer is left alone, as scaling it would divide by zero.
    if (m > 0)
      for (float& v : buf) v = static_cast<float>(v / m * peak);
    if (!wrap) {
      // Short fade at both ends so no effect starts or stops with a click.
      size_t f = std::min<size_t>(buf.size() / 4, 64);
      // Limiting the fade to a quarter of the buffer keeps the two ramps apart in very short
      // sounds. Wrapped loops skip this because it would leave a dip at the seam.
      for (size_t i = 0; i < f; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(f);
        buf[i] *= g;
        buf[buf.size() - 1 - i] *= g;
      }
    }
    return buf;
  }
};

}  // namespace

// Picks a recipe by name and renders it into d seconds. Many recipes use fixed times and ignore d,
// so a d that is too short cuts them: select needs 0.18 s and siren 1.5 s. An unknown name throws.
// The prefix tests for pop and laser catch every name starting that way that no earlier branch
// took, so a new exact name of that kind must go above them.
std::vector<float> synthEffect(const std::string& r, double d) {
  Synth s(d);
  auto W = Wave::Square;
  if (r == "click") {
    s.tone(0, 0.04, 1800, 900, 0.8, Wave::Square, 0.001, 0.03, 0.25);
    s.noiseHit(0, 0.03, 0.3, 0.6, 80);
  } else if (r == "close") {
    s.tone(0, 0.12, 900, 350, 0.7, Wave::Triangle, 0.002, 0.06);
  } else if (r == "select") {
    s.tone(0, 0.08, 700, 700, 0.6, W, 0.002, 0.03, 0.25);
    s.tone(0.08, 0.1, 1050, 1050, 0.6, W, 0.002, 0.05, 0.25);
  } else if (r == "deselect") {
    s.tone(0, 0.08, 1050, 1050, 0.6, W, 0.002, 0.03, 0.25);
    s.tone(0.08, 0.1, 700, 700, 0.6, W, 0.002, 0.05, 0.25);
  } else if (r == "start") {
    s.arpeggio(0, {72, 76, 79, 84}, 0.07, 0.6, W);
  } else if (r == "beep" || r == "beephigh" || r == "beeplow") {
    double f = r == "beep" ? 880 : r == "beephigh" ? 1320 : 587;
    // Sounding for nine tenths of d leaves a short silence at the end.
    s.tone(0, d * 0.9, f, f, 0.8, Wave::Square, 0.002, 0.03, 0.5);
  } else if (r == "tick") {
    s.tone(0, 0.03, 2400, 1600, 0.7, Wave::Square, 0.001, 0.02, 0.2);
  } else if (r == "buzz") {
    // The two layers are slightly out of tune, starting 7 Hz apart, which produces a rough
    // beating. The boss and laser recipes use the same trick.
    s.tone(0, d, 140, 110, 0.7, Wave::Saw, 0.005, 0.08);
    s.tone(0, d, 147, 115, 0.5, Wave::Square, 0.005, 0.08);
  } else if (r.rfind("pop", 0) == 0) {
    // Clear pops climb a major scale with the combo count.
    int k = std::max(1, std::atoi(r.c_str() + 3));
    static const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12};
    // A missing or zero number counts as 1. pop5 takes step 7 and plays note 79, pop8 reaches the
    // octave at 84, and pop9 starts again at 72.
    double f = midiHz(72 + steps[(k - 1) % 8]);
    s.tone(0, 0.12, f * 0.6, f * 1.6, 0.7, Wave::Sine, 0.002, 0.08);
    s.tone(0.03, 0.15, f, f, 0.35, Wave::Triangle, 0.002, 0.1);
  } else if (r == "frenzypop") {
    s.tone(0, 0.2, 400, 1600, 0.6, Wave::Square, 0.002, 0.1, 0.3);
    s.noiseHit(0, 0.2, 0.4, 0.5, 20);
  } else if (r == "hit") {
    s.tone(0, 0.15, 220, 60, 0.9, Wave::Sine, 0.001, 0.08);
    s.noiseHit(0, 0.08, 0.5, 0.4, 50);
  } else if (r == "stamp") {
    s.tone(0, 0.25, 160, 50, 0.9, Wave::Sine, 0.001, 0.15);
    s.noiseHit(0, 0.1, 0.7, 0.3, 40);
  } else if (r == "explosion") {
    s.noiseHit(0, d, 1.0, 0.15, 4);
    s.tone(0, d * 0.8, 120, 30, 0.8, Wave::Sine, 0.002, 0.3);
  } else if (r.rfind("laser", 0) == 0) {
    double base = r == "laser" ? 1800 : r == "laser2" ? 1400 : 2200;
    s.tone(0, d, base, base / 6, 0.7, Wave::Square, 0.002, 0.1, 0.3);
    s.tone(0, d, base * 1.01, base / 6.2, 0.4, Wave::Saw, 0.002, 0.1);
  } else if (r == "zap") {
    s.tone(0, d, 3000, 200, 0.6, Wave::Saw, 0.001, 0.1);
    s.noiseHit(0, d, 0.3, 0.8, 10);
  } else if (r == "whoosh") {
    s.noiseHit(0, d, 0.8, 0.05, 3);
    s.tone(0, d, 300, 900, 0.3, Wave::Sine, 0.1, 0.2);
  } else if (r == "sweep") {
    for (int i = 0; i < 8; ++i) s.pluck(0.08 * i, 0.3, 72 + i * 3, 0.5, Wave::Triangle, 8);
    s.tone(0, d, 400, 2000, 0.25, Wave::Sine, 0.05, 0.3);
  } else if (r == "coin") {
    s.tone(0, 0.07, midiHz(83), midiHz(83), 0.6, W, 0.001, 0.02, 0.25);
    s.tone(0.07, d - 0.07, midiHz(88), midiHz(88), 0.6, W, 0.001, 0.2, 0.25);
  } else if (r == "heart") {
    s.tone(0, 0.15, 90, 60, 0.9, Wave::Sine, 0.005, 0.1);
    s.tone(0.2, 0.15, 90, 60, 0.7, Wave::Sine, 0.005, 0.1);
    s.pluck(0.05, 0.4, 84, 0.3, Wave::Triangle, 6);
  } else if (r == "ping") {
    s.pluck(0, d, 88, 0.6, Wave::Sine, 10);
    s.pluck(0.05, d - 0.05, 95, 0.3, Wave::Sine, 12);
  } else if (r == "ready") {
    s.tone(0, 0.25, midiHz(67), midiHz(67), 0.6, W, 0.005, 0.1, 0.5);
    s.tone(0.3, 0.35, midiHz(67), midiHz(67), 0.6, W, 0.005, 0.15, 0.5);
  } else if (r == "go") {
    s.tone(0, d, midiHz(79), midiHz(79), 0.7, W, 0.005, 0.2, 0.5);
    s.tone(0, d, midiHz(83), midiHz(83), 0.4, Wave::Triangle, 0.005, 0.2);
  } else if (r == "timeup") {
    s.arpeggio(0, {79, 74, 71, 67}, 0.15, 0.6, W, 0.4);
  } else if (r == "rolling") {
    // The 0.05 margin leaves room for each 0.03 s tick to finish before the end. With d = 0.2,
    // ticks start at 0, 0.06 and 0.12.
    for (double t = 0; t + 0.05 < d; t += 0.06) s.tone(t, 0.03, 1500, 1300, 0.5, Wave::Square, 0.001, 0.01, 0.25);
  } else if (r == "death") {
    s.tone(0, d, 600, 80, 0.7, Wave::Square, 0.002, 0.2, 0.5, 4);
    s.noiseHit(0.1, d - 0.1, 0.3, 0.3, 6);
  } else if (r == "cheer") {
    s.arpeggio(0, {72, 76, 79, 84, 88}, 0.09, 0.5, W, 0.5);
    s.noiseHit(0, d, 0.15, 0.6, 3);
  } else if (r == "drop") {
    s.tone(0, 0.3, 1200, 300, 0.6, Wave::Triangle, 0.002, 0.1);
    s.tone(0.3, 0.12, 180, 90, 0.8, Wave::Sine, 0.002, 0.08);
  } else if (r == "upgrade") {
    s.arpeggio(0, {67, 71, 74, 79, 83}, 0.08, 0.6, W, 0.35);
  } else if (r == "powerup" || r == "powerup2" || r == "powerup3") {
    double top = r == "powerup" ? 1600 : r == "powerup2" ? 2400 : 2000;
    s.tone(0, d * 0.7, 200, top, 0.6, Wave::Square, 0.005, 0.1, 0.35, 3);
    s.arpeggio(d * 0.6, {84, 88, 91}, 0.06, 0.5, W, 0.3);
    if (r != "powerup") s.noiseHit(0, d * 0.7, 0.25, 0.3, 2);
  } else if (r == "comboup") {
    s.arpeggio(0, {76, 79, 83, 88}, 0.08, 0.6, W, 0.4);
    s.pluck(0.32, d - 0.32, 91, 0.5, Wave::Triangle, 4);
  } else if (r == "wheel") {
    s.tone(0, d, 300, 1200, 0.5, Wave::Triangle, 0.01, 0.1);
    for (double t = 0; t < d; t += 0.08) s.tone(t, 0.02, 2000, 1800, 0.3, Wave::Square, 0.001, 0.01, 0.2);
  } else if (r == "win" || r == "record" || r == "fanfare") {
    std::vector<double> n = r == "win"      ? std::vector<double>{72, 76, 79, 84}
                            : r == "record" ? std::vector<double>{67, 72, 76, 79, 84, 88}
                                            : std::vector<double>{69, 73, 76, 81, 76, 81};
    // The melody's note starts fill the first 55% of d and the closing chord the rest. For win
    // with d = 2, the four notes are 0.275 s apart and the chord starts at 1.1 s, an octave above
    // and an octave below the last note.
    double step = (d * 0.55) / static_cast<double>(n.size());
    s.arpeggio(0, n, step, 0.55, W, step * 1.5);
    s.pluck(step * static_cast<double>(n.size()), d - step * static_cast<double>(n.size()), n.back() + 12, 0.4,
            Wave::Triangle, 3);
    s.tone(step * static_cast<double>(n.size()), d - step * static_cast<double>(n.size()), midiHz(n.back() - 12),
           midiHz(n.back() - 12), 0.4, Wave::Triangle, 0.01, 0.3);
  } else if (r == "levelup" || r == "petlevel" || r == "jingle" || r == "settle") {
    std::vector<double> n = r == "levelup"    ? std::vector<double>{60, 64, 67, 72, 67, 72, 76, 79}
                            : r == "petlevel" ? std::vector<double>{65, 69, 72, 77, 81}
                            : r == "jingle"   ? std::vector<double>{72, 74, 76, 79, 76, 79, 84}
                                              : std::vector<double>{67, 64, 67, 72, 76};
    double step = (d * 0.6) / static_cast<double>(n.size());
    s.arpeggio(0, n, step, 0.55, W, step * 1.6);
    // A bass note two octaves down under every second melody note, each held for two steps so the
    // bass has no gaps between starts.
    for (size_t i = 0; i < n.size(); i += 2)
      s.pluck(step * static_cast<double>(i), step * 2, n[i] - 24, 0.35, Wave::Triangle, 3);
    s.pluck(d * 0.6, d * 0.4, n.back() + 12, 0.4, Wave::Sine, 4);
  } else if (r == "boss") {
    s.tone(0, d, 110, 100, 0.7, Wave::Saw, 0.02, 0.3, 0.5, 2);
    s.tone(0, d, 116.5, 104, 0.5, Wave::Square, 0.02, 0.3);
    s.noiseHit(0, 0.3, 0.6, 0.2, 8);
  } else if (r == "siren") {
    for (int i = 0; i < 3; ++i) {
      s.tone(i * 0.5, 0.25, 600, 900, 0.6, Wave::Square, 0.01, 0.02, 0.5);
      s.tone(i * 0.5 + 0.25, 0.25, 900, 600, 0.6, Wave::Square, 0.02, 0.05, 0.5);
    }
  } else {
    throw std::runtime_error("unknown sound recipe " + r);
  }
  return s.finish();
}

// Renders an eight-bar loop that fills the given seconds, so tempo follows from length: 16 s gives
// 2 s bars and half-second beats. The mood name selects key, scale and drum pattern and seeds the
// melody.
std::vector<float> synthMusic(const std::string& mood, double seconds) {
  // Every mood is a few bars of a cheerful chiptune: pulse lead, triangle bass, noise drums.
  bool night = mood.rfind("night", 0) == 0;
  // These words may appear anywhere in the name, while night must begin it, so one mood can be
  // both. A fast mood gets shorter notes and hats; its tempo still depends only on the length.
  bool fast = mood.find("frenzy") != std::string::npos || mood.find("hurry") != std::string::npos;
  bool hurry = mood.find("hurry") != std::string::npos;
  int bars = fast ? 8 : 8;
  double beatsPerBar = 4;
  double barLen = seconds / bars;
  double beat = barLen / beatsPerBar;
  Synth s(seconds);
  // Replaces the constructor's length with the exact rounded one, because a spare silent sample
  // would be heard at the loop seam. Both this and wrap must be set before the first note, since
  // put uses them for every sample.
  s.buf.resize(static_cast<size_t>(std::lround(seconds * kSampleRate)));
  s.wrap = true;
  unsigned seed = 0;
  // Hashing the name gives each mood a repeatable tune; renaming a mood changes its melody.
  // Unsigned overflow simply wraps.
  for (char c : mood) seed = seed * 31 + static_cast<unsigned char>(c);
  std::mt19937 rng(seed);

  int root = night ? 57 : mood == "menu" ? 60 : 62;  // A minor-ish at night, C or D major by day
  if (hurry) root += 2;
  // Chord roots (scale degrees as semitones) for the eight bars.
  std::vector<int> prog =
      night ? std::vector<int>{0, -4, -7, -2, 0, -4, -2, -5} : std::vector<int>{0, 5, -3, 7, 0, 5, 7, 0};
  // Five-note scales, with the octave and one more step on top, avoid semitone clashes between
  // melody notes.
  std::vector<int> scale = night ? std::vector<int>{0, 3, 5, 7, 10, 12, 15} : std::vector<int>{0, 2, 4, 7, 9, 12, 14};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(scale.size()) - 1);
  std::uniform_real_distribution<double> u(0, 1);

  // A two-bar motif repeated with variation keeps the loop catchy.
  std::vector<int> motif;
  int steps = 8;
  // Sixteen entries, eight per bar. Each is an index into scale, or -1 for a rest with a 20%
  // chance. A rest draws no pitch, so changing that chance also shifts all later notes.
  for (int i = 0; i < steps * 2; ++i) motif.push_back(u(rng) < 0.2 ? -1 : pick(rng));

  for (int b = 0; b < bars; ++b) {
    double t0 = b * barLen;
    int chord = root + prog[static_cast<size_t>(b) % prog.size()];
    // Bass: root and fifth on the beats.
    for (int k = 0; k < 4; ++k) {
      // With the chord on 62, the four beats play 50, 57, 50, 57.
      int n = chord - 12 + (k % 2 ? 7 : 0);
      s.pluck(t0 + k * beat, beat * 0.9, n, 0.5, Wave::Triangle, fast ? 4 : 2.5);
    }
    // Lead: eighth notes from the motif, transposed to the bar's chord.
    for (int k = 0; k < steps; ++k) {
      // Even bars read the first half of the motif and odd bars the second.
      int m = motif[static_cast<size_t>((b % 2) * steps + k)];
      if (m < 0) continue;
      // From the fifth bar on, the last eighth moves two scale positions up, wrapping at the top:
      // index 6 of 7 becomes 1.
      if (b >= 4 && k == steps - 1) m = (m + 2) % static_cast<int>(scale.size());
      int n = root + 12 + scale[static_cast<size_t>(m)] + (prog[static_cast<size_t>(b) % prog.size()] > 4 ? 0 : 0);
      s.pluck(t0 + k * beat / 2, beat * 0.45, n, night ? 0.28 : 0.32, night ? Wave::Triangle : Wave::Square,
              fast ? 7 : 5, 0.25);
    }
    // Chord stabs: soft arpeggio on the off-beats.
    for (int k = 0; k < 4; ++k) {
      // Root, third, fifth, root over the four beats, with a minor third at night.
      int n = chord + (k % 3 == 0 ? 0 : k % 3 == 1 ? (night ? 3 : 4) : 7);
      s.pluck(t0 + k * beat + beat / 2, beat * 0.4, n, 0.12, Wave::Square, 8, 0.125);
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on eighths when the tempo is up.
    for (int k = 0; k < 4; ++k) {
      double t = t0 + k * beat;
      if (k % 2 == 0)
        s.tone(t, 0.12, 150, 45, 0.6, Wave::Sine, 0.001, 0.06);
      else
        s.noiseHit(t, 0.12, night ? 0.18 : 0.28, 0.5, 25);
      if (fast || !night) s.noiseHit(t + beat / 2, 0.04, 0.08, 0.9, 60);
    }
  }
  return s.finish(0.8);
}

// Writes one mono channel at kSampleRate, overwriting the file at path. An empty vector still
// yields the headers and an end of stream. Throws if the encoder rejects the settings or the file
// can't be opened or written.
void writeOgg(const std::string& path, const std::vector<float>& samples, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // This runs before the file is opened, so rejected settings leave an existing file untouched.
  if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis encoder refused the settings for " + path);
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "quillet-assetgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial keeps the pack byte-for-byte reproducible.
  ogg_stream_init(&os, 0x51554C4C);

  // The deleter closes the file on every way out, exceptions included.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot write " + path);
  auto writePage = [&](ogg_page& og) {
    std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f.get());
    std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f.get());
  };
  ogg_packet header, headerComm, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComm);
  ogg_stream_packetin(&os, &headerCode);
  // Flushing forces the three header packets out even if they don't fill a page, since Vorbis
  // requires audio data to begin on a fresh page.
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);

  size_t pos = 0;
  bool eos = false;
  ogg_packet op;
  bool ended = false;
  while (!eos && !ended) {
    // pos never passes the size, so the subtraction can't underflow. 2500 samples go in as 1024,
    // 1024 and 452, and the next pass gets 0 and signals the end.
    size_t chunk = std::min<size_t>(1024, samples.size() - pos);
    if (chunk == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream: the loop drains the last packets below
      ended = true;
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, 1024);
      for (size_t i = 0; i < chunk; ++i) buffer[0][i] = samples[pos + i];
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      pos += chunk;
    }
    // The encoder buffers input until it has a whole block, so one chunk may yield no blocks or
    // several. Each must be fully drained before more samples go in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is requested here because packets come out through the bitrate calls that
      // follow.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Pages come out as they fill up; the packet marked as the last one forces out the final,
        // partly filled page, and eos then stops the loop.
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Teardown runs in reverse of setup: the block depends on the DSP state, which in turn refers to
  // vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // The stream's error flag stays set once raised, so this one check catches a failed fwrite from
  // any earlier page.
  if (std::ferror(f.get())) throw std::runtime_error("write error on " + path);
}

}  // namespace assetgen
