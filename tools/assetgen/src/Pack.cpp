/*
 * Turns a parsed manifest into files under an output folder, and can lay finished pictures out on
 * one labelled contact sheet. Each entry becomes a task, and the tasks run on a thread pool in two
 * batches: first the files that stand alone, then the sprite sheets, which read back PNGs written
 * by the first batch. Drawing and synthesis come from the painter and audio functions; the code
 * here encodes, packs and writes their results. A failure in a worker is kept as an exception and
 * rethrown on the calling thread once all workers have joined.
 */
#include "Pack.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Audio.h"
#include "Painter.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

void writeText(const fs::path& p, const std::string& s) {
  // Existing folders are accepted, so each writer can call this without checking first.
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + p.string());
  f << s;
  if (!f) throw std::runtime_error("write error on " + p.string());
}

// Always RGBA, 8 bits per channel, whatever the picture holds: the engine's loaders expect one layout.
void savePng(cairo_surface_t* surf, const fs::path& p) {
  fs::create_directories(p.parent_path());
  // Cairo may hold back drawing, so it must be flushed before the pixel memory is read directly.
  cairo_surface_flush(surf);
  int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
  // Cairo may pad its rows, so source rows are found by the stride, while the output buffer is
  // packed at exactly w * 4 bytes a row.
  int stride = cairo_image_surface_get_stride(surf);
  const unsigned char* data = cairo_image_surface_get_data(surf);
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * 4 * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t px = row[x];
      // An ARGB32 pixel is one native 32-bit word with alpha in the top byte, so shifting gives
      // the right channel on either byte order.
      unsigned a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
      // Opaque pixels need no division and an alpha of 0 would divide by zero. Adding a / 2 rounds
      // to nearest: with a = 128 and a stored red of 64, (64 * 255 + 64) / 128 gives 128.
      if (a != 0 && a != 255) {  // cairo stores premultiplied colour
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      unsigned char* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      o[0] = static_cast<unsigned char>(std::min(255u, r));
      o[1] = static_cast<unsigned char>(std::min(255u, g));
      o[2] = static_cast<unsigned char>(std::min(255u, b));
      o[3] = static_cast<unsigned char>(a);
    }
  }
  // The holder closes the file on a normal return and when an exception leaves the function.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(p.string().c_str(), "wb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot write " + p.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not start for " + p.string());
  }
  // libpng reports an error by jumping back to this point with a non-zero value. Its structures
  // are then freed and the error goes on as an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + p.string());
  }
  png_init_io(png, f.get());
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * w * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// Owns one surface and destroys it when the scope ends, also on an exception. Copying is forbidden
// because two holders would destroy the same surface twice.
struct SurfaceHolder {
  cairo_surface_t* s;
  explicit SurfaceHolder(cairo_surface_t* x) : s(x) {}
  ~SurfaceHolder() { cairo_surface_destroy(s); }
  SurfaceHolder(const SurfaceHolder&) = delete;
  SurfaceHolder& operator=(const SurfaceHolder&) = delete;
};

cairo_surface_t* loadPng(const fs::path& p) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(p.string().c_str());
  // Cairo returns an error surface instead of null when reading fails, so the status must be asked
  // and that surface destroyed too. On success the caller owns the result.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw std::runtime_error("cannot read " + p.string());
  }
  return s;
}

// Covers the characters that matter in element text. Working one character at a time keeps the '&'
// of an inserted entity from being escaped again.
std::string xmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&')
      o += "&amp;";
    else if (c == '<')
      o += "&lt;";
    else if (c == '>')
      o += "&gt;";
    else
      o += c;
  }
  return o;
}

const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";

struct Placed {
  std::string name;
  int x, y, w, h;
};

// Shelf packing, tallest first, with a 2-pixel gutter so filtering never picks up a neighbour.
bool packShelves(std::vector<Placed>& items, int width, int& usedHeight) {
  // Items are placed in the order given, left to right, so the caller must sort them first.
  // Positions are written into `items` even when a later item makes the function return false.
  const int pad = 2;
  int x = pad, y = pad, shelf = 0;
  for (auto& it : items) {
    if (it.w + 2 * pad > width) return false;
    // Starts a new shelf when the item and its gutter would pass the right edge. At width 128, two
    // frames of 60 go to x = 2 and x = 64; the third would begin at 126 and wraps, moving y down
    // by the tallest height plus 2.
    if (x + it.w + pad > width) {
      y += shelf + pad;
      x = pad;
      shelf = 0;
    }
    it.x = x;
    it.y = y;
    x += it.w + pad;
    shelf = std::max(shelf, it.h);
  }
  usedHeight = y + shelf + pad;
  return true;
}

void writeSheet(const Entry& e, const fs::path& out) {
  std::vector<Placed> items;
  // The holders keep the loaded frames alive until the sheet is drawn; `byName` only borrows their
  // surfaces.
  std::vector<std::unique_ptr<SurfaceHolder>> surfaces;
  std::map<std::string, cairo_surface_t*> byName;
  for (const auto& f : e.frames) {
    surfaces.push_back(std::make_unique<SurfaceHolder>(loadPng(out / f)));
    cairo_surface_t* s = surfaces.back()->s;
    byName[f] = s;
    items.push_back({f, 0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)});
  }
  // A stable sort keeps frames of equal height in manifest order, so the same manifest gives the
  // same layout.
  std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.h > b.h; });
  // Smallest power-of-two square-ish atlas that holds every frame.
  int bestW = 0, bestH = 0;
  long bestArea = -1;
  for (int w = 128; w <= 4096; w *= 2) {
    // Packing writes positions, so each width is tried on a copy and the sorted list stays as it
    // was.
    std::vector<Placed> trial = items;
    int used = 0;
    if (!packShelves(trial, w, used)) continue;
    // The height is the next power of two that holds the used rows, at least 128: 300 used rows
    // give 512.
    int h = 128;
    while (h < used) h *= 2;
    if (h > 4096) continue;
    long area = static_cast<long>(w) * h;
    // The smallest area wins and a tie goes to the squarer shape: 512 x 512 replaces 256 x 1024,
    // whose area is equal.
    if (bestArea < 0 || area < bestArea || (area == bestArea && std::abs(w - h) < std::abs(bestW - bestH))) {
      bestArea = area;
      bestW = w;
      bestH = h;
    }
  }
  if (bestArea < 0) throw std::runtime_error(e.name + ": frames do not fit a 4096 x 4096 sheet");
  int used = 0;
  // The positions of the trials were thrown away, so the frames are packed once more at the chosen
  // width.
  packShelves(items, bestW, used);
  SurfaceHolder sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bestW, bestH));
  cairo_t* cr = cairo_create(sheet.s);
  // SOURCE copies colour and alpha as they are instead of blending, and the rectangle below limits
  // the copy to the frame's own area.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const auto& it : items) {
    cairo_set_source_surface(cr, byName[it.name], it.x, it.y);
    cairo_rectangle(cr, it.x, it.y, it.w, it.h);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::string picture = e.sheetPicture();
  savePng(sheet.s, out / picture);

  // Frames stay in the manifest's order in the list, which keeps diffs of the pack readable.
  std::map<std::string, Placed> where;
  for (const auto& it : items) where[it.name] = it;
  std::string x = kPlistHead;
  x += "    <key>frames</key>\n    <dict>\n";
  for (const auto& f : e.frames) {
    const Placed& p = where[f];
    x += "        <key>" + xmlEscape(f) + "</key>\n        <dict>\n";
    x += "            <key>frame</key><string>{{" + std::to_string(p.x) + "," + std::to_string(p.y) + "},{" +
         std::to_string(p.w) + "," + std::to_string(p.h) + "}}</string>\n";
    x += "        </dict>\n";
  }
  x += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
  x += "        <key>textureFileName</key><string>" + xmlEscape(fs::path(picture).filename().string()) + "</string>\n";
  x += "        <key>size</key><string>{" + std::to_string(bestW) + "," + std::to_string(bestH) + "}</string>\n";
  x += "    </dict>\n</dict>\n</plist>\n";
  writeText(out / e.name, x);
}

std::string real(const char* key, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return std::string("    <key>") + key + "</key><real>" + buf + "</real>\n";
}

std::string integer(const char* key, int v) {
  return std::string("    <key>") + key + "</key><integer>" + std::to_string(v) + "</integer>\n";
}

// Only "stars" has settings of its own; any other style gets the burst values.
void writeParticle(const Entry& e, const fs::path& out) {
  bool stars = e.style == "stars";
  std::string texture = e.param("texture");
  if (texture.empty()) throw std::runtime_error(e.name + ": particle without texture");
  std::string x = kPlistHead;
  // Stars twinkle around the task frame for as long as it is open; the level-up burst is short.
  x += integer("maxParticles", stars ? 40 : 120);
  x += real("duration", stars ? -1 : 1.5);
  // Rate times lifespan gives the particles alive on average, and that must stay under
  // maxParticles: 12 * 2.5 = 30 of 40 for the stars, 80 * 1.2 = 96 of 120 for the burst.
  x += real("emissionRate", stars ? 12 : 80);
  x += real("particleLifespan", stars ? 2.5 : 1.2);
  x += real("particleLifespanVariance", stars ? 1.0 : 0.4);
  x += real("speed", stars ? 40 : 220);
  x += real("speedVariance", stars ? 20 : 80);
  x += real("angle", 90);
  x += real("angleVariance", stars ? 180 : 60);
  x += real("gravityx", 0);
  x += real("gravityy", stars ? 0 : -180);
  x += real("startParticleSize", stars ? 24 : 30);
  x += real("finishParticleSize", stars ? 6 : 8);
  x += real("startColorRed", 1);
  x += real("startColorGreen", stars ? 0.9 : 0.95);
  x += real("startColorBlue", stars ? 0.5 : 0.7);
  x += real("startColorAlpha", 1);
  x += real("finishColorRed", 1);
  x += real("finishColorGreen", stars ? 0.7 : 0.6);
  x += real("finishColorBlue", stars ? 0.3 : 0.2);
  // Alpha runs from 1 at birth to 0 here, so particles fade out instead of vanishing at once.
  x += real("finishColorAlpha", 0);
  x += "    <key>textureFileName</key><string>" + xmlEscape(texture) + "</string>\n";
  x += "</dict>\n</plist>\n";
  writeText(out / e.name, x);
}

void writeData(const Entry& e, const fs::path& out) {
  if (e.style == "refused-words") {
    // One word per line and no line break after the last: the name filter splits on '\n' and
    // an empty last line would match every name.
    // Profanity, and names that would pose as the game's staff.
    static const char* words[] = {"色情", "赌博", "毒品", "裸体",  "操你", "傻逼",   "妈的", "滚蛋",
                                  "去死", "fuck", "shit", "admin", "客服", "管理员", "官方", "系统消息"};
    std::string s;
    for (const char* w : words) {
      if (!s.empty()) s += '\n';
      s += w;
    }
    writeText(out / e.name, s);
  } else if (e.style == "name-parts") {
    // Three lists (first part, middle part, last part) combined at random into a nickname.
    static const char* a[] = {"快乐的", "可爱的", "勇敢的", "调皮的", "温柔的", "聪明的", "淘气的", "安静的",
                              "活泼的", "机灵的", "害羞的", "神秘的", "闪亮的", "酷酷的", "甜甜的", "萌萌的"};
    static const char* b[] = {"小", "大", "阿", "胖", "圆", "喵", "花", "白", "黑", "金", "银", "红"};
    static const char* c[] = {"猫咪", "橘子", "布丁", "团子", "豆豆", "糖糖", "球球", "果冻", "饼干",
                              "咪咪", "虎斑", "雪球", "毛毛", "奶茶", "汤圆", "年糕", "樱桃", "芒果"};
    // The parameter is a reference to an array, which keeps its length; the three lists hold 16,
    // 12 and 18 words, so one lambda is instantiated for each size.
    auto join = [](const auto& arr) {
      std::string s;
      for (const char* w : arr) {
        if (!s.empty()) s += '\n';
        s += w;
      }
      return s;
    };
    std::string x = kPlistHead;
    x += "    <key>sjqm_0</key>\n    <string>" + join(a) + "</string>\n";
    x += "    <key>sjqm_1</key>\n    <string>" + join(b) + "</string>\n";
    x += "    <key>sjqm_2</key>\n    <string>" + join(c) + "</string>\n";
    x += "</dict>\n</plist>\n";
    writeText(out / e.name, x);
  } else {
    throw std::runtime_error(e.name + ": unknown data content " + e.style);
  }
}

// Runs the tasks in list order as workers become free and returns after all threads have ended. It
// needs at least one thread, otherwise no task is run.
void runAll(std::vector<std::function<void()>>& tasks, unsigned threads) {
  std::atomic<size_t> next{0};
  std::mutex mu;
  std::exception_ptr failure;
  auto worker = [&] {
    for (;;) {
      // The atomic counter hands each index to exactly one worker, without a lock around the task
      // list.
      size_t i = next.fetch_add(1);
      if (i >= tasks.size()) return;
      {
        std::lock_guard<std::mutex> lock(mu);
        // After a failure no worker starts another task, but tasks already running go on to their
        // end.
        if (failure) return;
      }
      try {
        tasks[i]();
      } catch (...) {
        std::lock_guard<std::mutex> lock(mu);
        // Only the first failure is kept; later ones are dropped.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  // Joining comes before the rethrow because workers use this function's locals and the caller's
  // tasks by reference.
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string findCjkFont() {
  std::string found;
  if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Zen Hei"));
    // Both substitution steps fill in the pattern's missing properties and must come before
    // FcFontMatch.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      // Fontconfig offers its closest match when the wanted font is missing, so the family name is
      // checked to refuse a substitute. The strings belong to the match, hence the copy into
      // `found` before it is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
          std::string(reinterpret_cast<char*>(family)).find("WenQuanYi") != std::string::npos)
        found = reinterpret_cast<char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  // Falls back to a fixed path; if that does not exist either, the result is empty and the caller
  // has to deal with it.
  if (found.empty()) {
    const char* debian = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    if (fs::exists(debian)) found = debian;
  }
  return found;
}

void generatePack(const Manifest& m, const PackOptions& opt) {
  fs::path out(opt.outDir);
  fs::create_directories(out);
  // hardware_concurrency may return 0 when the count is unknown, so at least one worker is forced.
  unsigned threads = opt.threads ? opt.threads : std::max(1u, std::thread::hardware_concurrency());

  // Fontconfig's first scan is not something to race on; warm it up on this thread.
  {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(s);
    PangoLayout* l = pango_cairo_create_layout(cr);
    // Measuring a Chinese character makes Pango look for a font that holds it, which brings the
    // font scan forward to this point.
    pango_layout_set_text(l, "喵", -1);
    PangoRectangle r;
    pango_layout_get_pixel_extents(l, nullptr, &r);
    g_object_unref(l);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }

  std::vector<std::function<void()>> first, second;
  // Longest jobs first so the cores finish together.
  for (const auto& e : m.entries)
    if (e.kind == Kind::Music)
      first.push_back([&e, out] { writeOgg((out / e.name).string(), synthMusic(e.style, e.seconds), 0.0f); });
  for (const auto& e : m.entries) {
    switch (e.kind) {
      case Kind::Picture:
        first.push_back([&e, out] {
          SurfaceHolder s(renderPicture(e));
          savePng(s.s, out / e.name);
        });
        break;
      case Kind::Atlas:
        first.push_back([&e, out] {
          SurfaceHolder s(renderAtlas(e));
          savePng(s.s, out / e.name);
        });
        break;
      case Kind::Sound:
        first.push_back([&e, out] {
          fs::create_directories((out / e.name).parent_path());
          writeOgg((out / e.name).string(), synthEffect(e.style, e.seconds), 0.3f);
        });
        break;
      // The music tasks are queued above, but their folders are made here on this thread; that is
      // in time because no task starts before runAll.
      case Kind::Music: fs::create_directories((out / e.name).parent_path()); break;
      case Kind::Particle: first.push_back([&e, out] { writeParticle(e, out); }); break;
      case Kind::Data: first.push_back([&e, out] { writeData(e, out); }); break;
      case Kind::FontMap:
        first.push_back([&e, out, &opt] {
          std::string font = opt.fontFile.empty() ? findCjkFont() : opt.fontFile;
          if (font.empty()) throw std::runtime_error("no CJK font found for " + e.style + " (fonts-wqy-zenhei)");
          writeText(out / e.name, e.style + "=" + fs::absolute(font).string() + "\n");
        });
        break;
      case Kind::Sheet: second.push_back([&e, out] { writeSheet(e, out); }); break;
    }
  }
  // The batches must not be merged: a sheet loads its frames as PNG files, and those exist only
  // when the first batch is complete.
  runAll(first, threads);
  runAll(second, threads);
}

void writeContactSheet(const Manifest& m, const std::string& packDir, const std::string& outPng,
                       const std::vector<std::string>& onlyStyles, int cell) {
  struct Group {
    std::string title;
    std::vector<std::string> names;
  };
  std::vector<Group> groups;
  if (onlyStyles.empty()) {
    groups.resize(4);
    groups[0].title = "Cats and cubes";
    groups[1].title = "Monsters";
    groups[2].title = "Pets";
    groups[3].title = "Buttons";
    // Pictures in styles outside these four groups are left off the default sheet.
    for (const auto& e : m.entries) {
      if (e.kind != Kind::Picture) continue;
      if (e.style == "cat" || e.style == "cube")
        groups[0].names.push_back(e.name);
      else if (e.style == "monster")
        groups[1].names.push_back(e.name);
      else if (e.style == "pet" || e.style == "pethead")
        groups[2].names.push_back(e.name);
      else if (e.style == "button" || e.style == "roundbtn" || e.style == "tab" || e.style == "switch")
        groups[3].names.push_back(e.name);
    }
  } else {
    for (const auto& st : onlyStyles) {
      Group g{st, {}};
      // "atlas" is tested against the entry's kind because atlases carry no drawing style.
      for (const auto& e : m.entries)
        if ((e.kind == Kind::Picture && e.style == st) || (st == "atlas" && e.kind == Kind::Atlas))
          g.names.push_back(e.name);
      groups.push_back(g);
    }
  }
  // The sheet is about 1536 pixels wide: a cell of 128 gives 12 columns. Large cells still get 4
  // columns, which makes the sheet wider.
  const int cols = std::max(4, 1536 / cell), labelH = 18, titleH = 34;
  int height = 10;
  for (const auto& g : groups)
    height += titleH + static_cast<int>((g.names.size() + cols - 1) / cols) * (cell + labelH);
  SurfaceHolder sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell + 20, height + 10));
  cairo_t* cr = cairo_create(sheet.s);
  cairo_set_source_rgb(cr, 0.36, 0.52, 0.42);
  cairo_paint(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_from_string("WenQuanYi Zen Hei 9");
  pango_layout_set_font_description(layout, fd);
  int y = 10;
  for (const auto& g : groups) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    PangoFontDescription* big = pango_font_description_from_string("WenQuanYi Zen Hei Bold 16");
    pango_layout_set_font_description(layout, big);
    pango_layout_set_text(layout, g.title.c_str(), -1);
    cairo_move_to(cr, 12, y + 4);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(big);
    pango_layout_set_font_description(layout, fd);
    y += titleH;
    for (size_t i = 0; i < g.names.size(); ++i) {
      int cx = 10 + static_cast<int>(i % cols) * cell, cy = y + static_cast<int>(i / cols) * (cell + labelH);
      SurfaceHolder pic(loadPng(fs::path(packDir) / g.names[i]));
      double w = cairo_image_surface_get_width(pic.s), h = cairo_image_surface_get_height(pic.s);
      // Pictures are shrunk to leave 8 pixels free and are not enlarged: in a cell of 128, one of
      // 256 x 128 is drawn at 120 / 256, about 0.47.
      double sc = std::min(1.0, std::min((cell - 8) / w, (cell - 8) / h));
      cairo_save(cr);
      cairo_translate(cr, cx + (cell - w * sc) / 2, cy + (cell - h * sc) / 2);
      cairo_scale(cr, sc, sc);
      cairo_set_source_surface(cr, pic.s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      std::string label = fs::path(g.names[i]).stem().string();
      pango_layout_set_text(layout, label.c_str(), -1);
      // Pango shortens text only when a width is set. The width goes back to -1 after the label,
      // so the next group's title is not cut to one cell.
      pango_layout_set_width(layout, (cell - 4) * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, cx + 2, cy + cell);
      pango_cairo_show_layout(cr, layout);
      pango_layout_set_width(layout, -1);
    }
    y += static_cast<int>((g.names.size() + cols - 1) / cols) * (cell + labelH);
  }
  pango_font_description_free(fd);
  g_object_unref(layout);
  cairo_destroy(cr);
  savePng(sheet.s, outPng);
}

}  // namespace assetgen
