// Prints every name the manifest promises, one per line, so other suites can compare the names the
// game's code loads against the pack.
#include <cstdio>
#include <exception>

#include "Manifest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MANIFEST\n", argv[0]);
    return 2;
  }
  try {
    for (const auto& n : assetgen::manifestNames(assetgen::loadManifest(argv[1]))) std::printf("%s\n", n.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
