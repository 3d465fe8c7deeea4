// What a release build is configured with: the key its updates must be signed
// with and the address of the release manifest. Both come from the build's
// settings (see README); a build without them does not update itself.
#pragma once

#include <string>
#include <vector>

namespace olvane::update {

std::string releasePublicKey();
std::vector<std::string> updateEndpoints();
// The manifest's address on the account site at `site` (https://host); none
// for an empty site.
std::vector<std::string> endpointsOf(const std::string& site);

}  // namespace olvane::update
