/*
 * Recognizes addresses under the configured origin and cuts them down to their path, while
 * originOf takes apart an address of any origin by its punctuation alone.
 */
#include "page_origin.h"

#include <algorithm>
#include <cctype>

#include "shell/config.h"

namespace olvane::host {

bool isPageAddress(std::string_view address) { return underOrigin(config::kPageOrigin, address); }

std::optional<std::string_view> pagePathOf(std::string_view address) {
  if (!isPageAddress(address)) return std::nullopt;
  // Cutting by length means something only after the check above. The result is a view into the
  // caller's text, which must outlive it.
  std::string_view rest = address.substr(config::kPageOrigin.size());
  if (rest.empty()) return "/";
  return rest;
}

std::string pageAddressPattern() { return std::string(config::kPageOrigin) + "/*"; }

std::string originOf(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  // An address with a scheme but no host part, such as a mailto one, gives an empty text.
  if (address.substr(colon, 3) != "://") return {};
  const size_t hostStart = colon + 3;
  // A port stays in the result, because the colon before it does not end the search.
  size_t hostEnd = address.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = address.size();
  if (hostEnd == hostStart) return {};
  std::string origin(address.substr(0, hostEnd));
  std::ranges::transform(origin, origin.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

}  // namespace olvane::host
