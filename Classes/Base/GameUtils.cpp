/*
 * Converts and splits text, formats numbers and times, reads the clock, draws random numbers and
 * builds animated or stretched nodes. The splitting helpers share one static table: GetStrByIndex
 * fills it through DivString when the text or separator changes, and GetAllStr copies the pieces
 * out. GetStrByValue scans the text itself and leaves the table alone. The wall-clock helpers and
 * the random seed take their time from one source, nowMicros. The table has no lock, so the
 * splitting calls belong on one thread.
 */
#include "Base/GameUtils.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "eng/Actions.h"
#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"

namespace {

// The director's clock comes first, so game time follows the engine's; the real clock serves when
// there is no director.
int64_t nowMicros() {
  if (auto* d = eng::Director::getInstance()) return d->clock().epochMicros();
  return eng::RealClock().epochMicros();
}

// The shared split table and the text it was last filled from.
struct SplitTable {
  std::vector<std::string> slots = std::vector<std::string>(kSplitSlots);
  int used = 0;
  std::string text;
  char separator = 0;
  bool valid = false;
  // Only the first `used` slots can hold text, so emptying those leaves the whole table empty
  // without walking all 20000.
  void clear() {
    for (int i = 0; i < used; ++i) slots[static_cast<size_t>(i)].clear();
    used = 0;
  }
};

SplitTable& table() {
  static SplitTable t;
  return t;
}

}  // namespace

// Besides bad input or an unknown character set, an output buffer that is too small also gives -1,
// and `out` then keeps the part converted so far. The input is not written to; the cast only suits
// iconv's signature.
int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen) {
  if (!in || !out || outLen == 0) return -1;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  std::memset(out, 0, outLen);
  char* inp = const_cast<char*>(in);
  size_t inLeft = inLen;
  char* outp = out;
  size_t outLeft = outLen - 1;  // keep a terminating zero
  size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  return rc == static_cast<size_t>(-1) ? -1 : 0;
}

const std::string& heitiFont() {
  static const std::string name = reinterpret_cast<const char*>(u8"黑体");
  return name;
}

std::string a2u(const char* gbk) {
  if (!gbk) return {};
  size_t n = std::strlen(gbk);
  if (n == 0) return {};
  // GBK's two-byte characters become three UTF-8 bytes, so twice the length always fits.
  std::vector<char> out(2 * n + 1, 0);
  if (code_convert("GBK", "UTF-8", gbk, n, out.data(), out.size()) != 0) return {};
  return std::string(out.data());
}

int GetCount(const std::string& text, char separator) {
  if (text.empty()) return 0;
  int n = 1;
  for (char c : text)
    if (c == separator) ++n;
  return n;
}

// Empty pieces keep their place: "a,,b" fills three slots with "a", "" and "b", and "a," fills
// two, the second empty. An empty text fills none.
void DivString(const std::string& text, char separator) {
  SplitTable& t = table();
  t.clear();
  if (text.empty()) return;
  size_t start = 0;
  int k = 0;
  while (k < kSplitSlots) {
    size_t end = text.find(separator, start);
    size_t stop = end == std::string::npos ? text.size() : end;
    // An over-long piece continues in the next slot.
    while (stop - start > kSplitPieceMax && k < kSplitSlots) {
      // A piece of 20000 characters takes two slots, 19999 characters and then 1, which moves the
      // pieces after it up by one index.
      t.slots[static_cast<size_t>(k++)].assign(text, start, kSplitPieceMax);
      start += kSplitPieceMax;
    }
    if (k >= kSplitSlots) break;
    t.slots[static_cast<size_t>(k++)].assign(text, start, stop - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  t.used = k;
}

// The table is split again only when the text or the separator differs from the last lookup. An
// index past the last piece reads a cleared slot and so gives an empty string.
std::string GetStrByIndex(const std::string& text, int index, char separator) {
  SplitTable& t = table();
  if (!t.valid || t.separator != separator || t.text != text) {
    t.text = text;
    t.separator = separator;
    t.valid = true;
    DivString(text, separator);
  }
  if (index < 0 || index >= kSplitSlots) return {};
  return t.slots[static_cast<size_t>(index)];
}

std::vector<std::string> GetAllStr(const std::string& text, char separator) {
  // Called only to make sure the table holds this text; the returned piece is not needed.
  GetStrByIndex(text, 0, separator);
  const SplitTable& t = table();
  return std::vector<std::string>(t.slots.begin(), t.slots.begin() + t.used);
}

// In "uid=5&sex=1" with '&', the name "sex" matches the piece at 6, and skipping the name and one
// more character leaves "1". A piece that is just "sex=" gives an empty string, which differs from
// the "0" for a name not found.
std::string GetStrByValue(const std::string& text, const std::string& name, char separator) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    size_t stop = end == std::string::npos ? text.size() : end;
    size_t len = stop - start;
    if (len >= name.size() && text.compare(start, name.size(), name) == 0) {
      if (len <= name.size() + 1) return {};
      return text.substr(start + name.size() + 1, len - name.size() - 1);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "0";
}

// Minutes do not roll over into hours: 65 gives "1:05" and 3600 gives "60:00".
std::string getSecondsToTime(int seconds) {
  int m = seconds / 60, s = seconds % 60;
  char secs[16];
  if (s > 9)
    std::snprintf(secs, sizeof secs, "%d", s);
  else
    std::snprintf(secs, sizeof secs, "0%d", s);
  char out[48];
  std::snprintf(out, sizeof out, "%d:%s", m, secs);
  return out;
}

// For "1234567" the commas go in at 4 and then at 1, giving "1,234,567". Working from the right
// keeps the positions still to come valid, and the signed position lets short texts end the loop
// at once.
std::string strAddComma(const std::string& digits) {
  std::string out = digits;
  // Every third character from the right gets a ',' before it, while something precedes it.
  for (long pos = static_cast<long>(out.size()) - 3; pos > 0; pos -= 3) out.insert(static_cast<size_t>(pos), 1, ',');
  return out;
}

std::string strDeleteComma(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ',') out.push_back(c);
  return out;
}

// The test is opening the file for reading, so one that exists but cannot be read counts as
// missing.
bool isFileExist(const char* path) {
  if (!path || !*path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

int getNowTimeSecond() { return static_cast<int>(nowMicros() / 1000000); }

int getHourTime() {
  std::time_t t = static_cast<std::time_t>(nowMicros() / 1000000);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour;
}

int getTotalSecond() { return static_cast<int>(std::clock() / 1000000); }

// Zero is answered first because the remainder below would divide by it. srand48 resets the
// generator for the whole process, so other users of the 48-bit functions are restarted too.
int getRandNums(int n) {
  if (n == 0) return 0;
  int64_t us = nowMicros();
  long ms = static_cast<long>((us / 1000000) * 1000 + (us % 1000000) / 1000);
  srand48(ms);
  long v = lrand48() % n;
  return static_cast<int>(v < 0 ? -v : v);
}

// The last step returns to scale 1, so each 1.6 s round joins the next without a jump.
void runPulse(eng::Node* node) {
  node->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(0.5f, 1.05f), eng::ScaleTo::create(0.3f, 1.0f),
                             eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.3f, 1.0f)})));
}

// A 30 x 30 picture at 100 x 50 has cells of 10 x 10, so sx is (100 - 20) / 10 = 8 and sy is (50 -
// 20) / 10 = 3; the centre becomes 80 x 30 and the corners stay 10 x 10. If the picture cannot be
// loaded, the caller still gets a node of the right size, with no children.
std::shared_ptr<eng::Node> PictureZoom9(const std::string& picture, eng::Size size) {
  auto node = eng::Node::create();
  node->setContentSize(size);
  auto tex = eng::TextureCache::getInstance()->addImage(picture);
  if (!tex) return node;
  const float w = static_cast<float>(tex->getPixelsWide()), h = static_cast<float>(tex->getPixelsHigh());
  const float a = w / 3, b = h / 3, W = size.width, H = size.height;
  const float sx = a > 0 ? (W - 2 * a) / a : 1, sy = b > 0 ? (H - 2 * b) / b : 1;
  // Texture rows run from the top, so texture row 0 is the node's top row.
  struct Cell {
    int col, row;
    float x, y, scaleX, scaleY;
  };
  const Cell cells[9] = {
      {0, 0, a / 2, H - b / 2, 1, 1}, {2, 0, W - a / 2, H - b / 2, 1, 1}, {0, 2, a / 2, b / 2, 1, 1},
      {2, 2, W - a / 2, b / 2, 1, 1}, {1, 0, W / 2, H - b / 2, sx, 1},    {1, 2, W / 2, b / 2, sx, 1},
      {0, 1, a / 2, H / 2, 1, sy},    {2, 1, W - a / 2, H / 2, 1, sy},    {1, 1, W / 2, H / 2, sx, sy},
  };
  for (const Cell& c : cells) {
    auto s = eng::Sprite::createWithTexture(tex, eng::Rect(c.col * a, c.row * b, a, b));
    s->setPosition(c.x, c.y);
    s->setScale(c.scaleX, c.scaleY);
    node->addChild(s);
  }
  return node;
}
