/*
 * Paints a cat face pixel by pixel into rows of RGBA bytes and wraps them as a PNG. The hue comes
 * from a checksum of the name, so one name keeps its colours at whatever size it is drawn. The
 * finished rows pass through zlibStored() into the IDAT chunk, and chunk() puts the length and
 * checksum around each part. crc32() serves both the hue and the chunks, so changing it would
 * recolour the pictures and make the files unreadable.
 */
#include "Png.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillet::server {
namespace {

uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Inverting on the way in and again on the way out lets a caller pass an earlier result as crc
  // and carry on over further bytes; the default 0 starts afresh.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

void put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The length counts data alone, while the checksum covers the four type letters too, which is why
// the two are joined first.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// zlib stream of stored (uncompressed) deflate blocks: pictures are small and served rarely,
// so a compressor would buy nothing worth a dependency.
std::string zlibStored(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t pos = 0;
  // Runs once even for empty input, because the stream needs a final block. A block's length has
  // 16 bits: 70000 bytes become blocks of 65535 and 4465, and only the second is marked last.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xff);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xff);
    out += static_cast<char>((~n >> 8) & 0xff);
    out.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  // This checksum is over the raw bytes, not the blocks. Both sums stay below 65521, so each fits
  // its 16-bit half.
  uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, b << 16 | a);
  return out;
}

}  // namespace

std::string makePicture(const std::string& name, int width, int height, bool round) {
  uint32_t h = crc32(reinterpret_cast<const unsigned char*>(name.data()), name.size());
  const double hue = (h % 360) / 360.0;
  auto tone = [&](double shift, double light) {
    double r = 0.5 + 0.5 * std::cos(6.2831853 * (hue + shift));
    double g = 0.5 + 0.5 * std::cos(6.2831853 * (hue + shift + 0.33));
    double b = 0.5 + 0.5 * std::cos(6.2831853 * (hue + shift + 0.67));
    // Each channel lies between light and 1, so multiplying by 255 later cannot overflow a byte.
    return std::array<double, 3>{light + (1 - light) * r, light + (1 - light) * g, light + (1 - light) * b};
  };
  const auto top = tone(0, 0.75), bottom = tone(0.15, 0.55), face = tone(0.5, 0.35);
  const double cx = width / 2.0, cy = height * (round ? 0.55 : 0.5), rad = std::min(width, height) * 0.32;
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 4 + 1));
  for (int y = 0; y < height; ++y) {
    // Filter type 0 opens each row: its pixels follow unchanged.
    raw += '\0';
    // The max keeps a picture of one row from dividing by zero.
    const double t = static_cast<double>(y) / std::max(1, height - 1);
    for (int x = 0; x < width; ++x) {
      std::array<double, 3> c{top[0] * (1 - t) + bottom[0] * t, top[1] * (1 - t) + bottom[1] * t,
                              top[2] * (1 - t) + bottom[2] * t};
      const double dx = x - cx, dy = y - cy;
      const bool head = dx * dx + dy * dy < rad * rad;
      // Two ears: triangles over the head.
      const double ey = cy - rad * 0.55;
      // The inner fabs folds left onto right, so one triangle makes both ears. With rad 100 its
      // tip is 62 from the middle, widening to 33.75 either side at the base.
      const bool ear =
          y < ey && y > ey - rad * 0.75 && (std::fabs(std::fabs(dx) - rad * 0.62) < (y - (ey - rad * 0.75)) * 0.45);
      if (head || ear) c = face;
      const double exL = cx - rad * 0.38, exR = cx + rad * 0.38, eyY = cy - rad * 0.1, er = rad * 0.12;
      // Tested after the face, so that the eyes paint over it.
      if ((x - exL) * (x - exL) + (y - eyY) * (y - eyY) < er * er ||
          (x - exR) * (x - exR) + (y - eyY) * (y - eyY) < er * er)
        c = {0.15, 0.12, 0.1};
      uint8_t alpha = 255;
      if (round) {
        const double rx = x - width / 2.0, ry = y - height / 2.0, rr = std::min(width, height) / 2.0;
        if (rx * rx + ry * ry > rr * rr) alpha = 0;
      }
      raw += static_cast<char>(static_cast<uint8_t>(c[0] * 255));
      raw += static_cast<char>(static_cast<uint8_t>(c[1] * 255));
      raw += static_cast<char>(static_cast<uint8_t>(c[2] * 255));
      raw += static_cast<char>(alpha);
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<uint32_t>(width));
  put32(ihdr, static_cast<uint32_t>(height));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace quillet::server
