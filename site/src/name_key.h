// How account names compare: the composed form a name is kept and looked up in,
// and the key two names share when they look alike (Unicode's confusable
// skeleton, UTS #39, through ICU's spoof checker).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::site {

// The name in Unicode's composed form (NFC): "Zoe" and a combining acute become
// "Zoé". Text that is not UTF-8 comes back as it is.
std::string composedName(std::string_view name);

// One key for every name that looks like this one: letter case, compatibility
// forms (fullwidth letters, ligatures, the Kelvin sign) and look-alike letters of
// other scripts all fold away, so that "ALICE", "аlice" with a Cyrillic а and
// "ａｌｉｃｅ" share the key of "alice".
std::string nameKey(std::string_view name);

// The keys of accounts made before names had one, oldest first: an account takes
// its name's key unless an older one already holds it. The others get none and
// keep signing in by their exact name.
std::vector<std::optional<std::string>> keysOfOlderNames(
    const std::vector<std::string>& namesOldestFirst);

}  // namespace olvane::site
