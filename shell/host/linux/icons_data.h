// The window's icon group: PNG images compiled into the program (drawn at build
// time by draw_icons).
#pragma once

#include <cstddef>
#include <span>

namespace olvane::host::gtk {

struct EmbeddedIcon {
  int size;
  const unsigned char* png;
  size_t length;
};

std::span<const EmbeddedIcon> embeddedIcons();

}  // namespace olvane::host::gtk
