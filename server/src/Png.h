#pragma once
#include <string>

namespace quillet::server {

// A small friendly picture (a cat face on a soft gradient, colours taken from the name), as PNG
// bytes, for the announcement and rival head addresses the server hands out.
std::string makePicture(const std::string& name, int width, int height, bool round);

}  // namespace quillet::server
