// quillet_assetgen: writes the placeholder asset pack described by the manifest.
//   quillet_assetgen MANIFEST OUTDIR [--jobs N] [--stamp FILE]
//   quillet_assetgen MANIFEST PACKDIR --contact-sheet OUT.png [--styles a,b,...] [--cell PIXELS]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Pack.h"

// Parses the options first, then loads the manifest and either draws a contact sheet or generates
// the pack. Exits with 2 for bad usage and 1 when an exception is caught during the work.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MANIFEST OUTDIR [--jobs N] [--stamp FILE] [--contact-sheet OUT.png]\n", argv[0]);
    return 2;
  }
  assetgen::PackOptions opt;
  opt.outDir = argv[2];
  std::string stamp, contact;
  std::vector<std::string> styles;
  int cell = 128;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // A flag given last, with no value after it, fails this test and ends up in the unknown
    // argument branch.
    if (a == "--jobs" && i + 1 < argc)
      opt.threads = static_cast<unsigned>(std::stoul(argv[++i]));
    else if (a == "--stamp" && i + 1 < argc)
      stamp = argv[++i];
    else if (a == "--contact-sheet" && i + 1 < argc)
      contact = argv[++i];
    else if (a == "--styles" && i + 1 < argc) {
      std::string list = argv[++i];
      // For "a,,b", p goes 0, 2, 3, 5: the empty piece at 2 is skipped, and 5 exceeds the size of
      // 4, ending the loop.
      for (size_t p = 0; p <= list.size();) {
        size_t c = list.find(',', p);
        if (c == std::string::npos) c = list.size();
        if (c > p) styles.push_back(list.substr(p, c - p));
        p = c + 1;
      }
    } else if (a == "--cell" && i + 1 < argc)
      cell = std::stoi(argv[++i]);
    else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  try {
    auto manifest = assetgen::loadManifest(argv[1]);
    // Here the second argument names an existing pack. Returning early means --jobs and --stamp
    // have no effect in this mode.
    if (!contact.empty()) {
      assetgen::writeContactSheet(manifest, opt.outDir, contact, styles, cell);
      return 0;
    }
    auto t0 = std::chrono::steady_clock::now();
    assetgen::generatePack(manifest, opt);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("assetgen: %zu entries in %.1f s\n", manifest.entries.size(), secs);
    // Reached only if generatePack did not throw, so a failed generation leaves any earlier stamp
    // untouched.
    if (!stamp.empty()) std::ofstream(stamp) << manifest.entries.size() << "\n";
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
