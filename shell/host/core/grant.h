// The bridge grant: which operations the page may call, from which window and
// which origin. Everything it does not list is refused.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace olvane::host {

struct Grant {
  std::string_view windowLabel;
  std::string_view origin;
  std::span<const std::string_view> operations;
};

// The one grant of the program: the window "main", pages of the private origin.
const Grant& gameGrant();

bool grantAllows(const Grant& grant, std::string_view operation);

// Whether a frame may load this address: pages of the private origin, and the
// empty documents a page makes itself.
bool navigationAllowed(std::string_view address);

}  // namespace olvane::host
