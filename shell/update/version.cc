/*
 * Turns version texts into Version values and puts them in release order. parseVersion cuts the
 * text from the right, build data first and pre-release next, until three numbers remain, and
 * checks each part before storing it. compareVersions relies on those checks: its comparison of
 * numeric identifiers holds only because parsing refused leading zeros. The helpers work on views
 * into the caller's text, while a Version owns copies and can outlive it.
 */
#include "version.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

namespace olvane::update {
namespace {

bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> numberWithoutLeadingZero(std::string_view text) {
  // A lone "0" passes, "01" does not.
  if (!isDigits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a value past 64 bits as an error, so 18446744073709551616 is refused rather
  // than wrapped round.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isIdentifierCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = text.find(separator);
    // n separators give n + 1 parts, empty ones included: "1..2" gives "1", "" and "2", and an
    // empty text gives one empty part. The callers rely on this to refuse stray dots.
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Identifiers are non-empty runs of [0-9A-Za-z-]; numeric pre-release
// identifiers carry no leading zero.
bool validIdentifiers(const std::vector<std::string_view>& identifiers, bool numbersStrict) {
  return std::all_of(identifiers.begin(), identifiers.end(), [&](std::string_view id) {
    if (id.empty() || !std::all_of(id.begin(), id.end(), isIdentifierCharacter)) return false;
    // Build data is checked with numbersStrict off, so "+001" is accepted where "-001" is not.
    return !numbersStrict || !isDigits(id) || numberWithoutLeadingZero(id).has_value();
  });
}

std::strong_ordering compareIdentifiers(const std::string& a, const std::string& b) {
  bool aNumber = isDigits(a);
  bool bNumber = isDigits(b);
  if (aNumber && bNumber) {
    // Without leading zeros the longer number is the larger, and digits of equal length compare as
    // text: "9" is below "10" by length, "10" below "12" by text. No conversion is needed.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (aNumber != bNumber)
    return aNumber ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string Version::text() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < preRelease.size(); ++i) out += (i == 0 ? "-" : ".") + preRelease[i];
  if (!build.empty()) out += "+" + build;
  return out;
}

std::string_view withoutVPrefix(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  return text;
}

Result<Version> parseVersion(std::string_view text) {
  Version version;
  // Build data goes first because it may hold hyphens: in "1.0.0+a-b" the dash must not start a
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = text.substr(plus + 1);
    if (!validIdentifiers(split(build, '.'), false)) return Failure{kBadBuild};
    version.build = build;
    text = text.substr(0, plus);
  }
  // Only the first dash separates; later ones belong to identifiers, so "1.0.0-x-y.1" gives "x-y"
  // and "1".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    auto identifiers = split(text.substr(dash + 1), '.');
    if (!validIdentifiers(identifiers, true)) return Failure{kBadPreRelease};
    version.preRelease.assign(identifiers.begin(), identifiers.end());
    text = text.substr(0, dash);
  }
  auto numbers = split(text, '.');
  if (numbers.size() != 3) return Failure{kNotThreeNumbers};
  auto major = numberWithoutLeadingZero(numbers[0]);
  auto minor = numberWithoutLeadingZero(numbers[1]);
  auto patch = numberWithoutLeadingZero(numbers[2]);
  if (!major || !minor || !patch) return Failure{kBadNumber};
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering compareVersions(const Version& a, const Version& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      order != 0)
    return order;
  // An empty list marks a release, and true orders above false, so 1.0.0 ranks above 1.0.0-rc.
  if (a.preRelease.empty() || b.preRelease.empty())
    return a.preRelease.empty() <=> b.preRelease.empty();
  std::size_t shared = std::min(a.preRelease.size(), b.preRelease.size());
  for (std::size_t i = 0; i < shared; ++i)
    if (auto order = compareIdentifiers(a.preRelease[i], b.preRelease[i]); order != 0) return order;
  return a.preRelease.size() <=> b.preRelease.size();
}

bool sameVersion(const Version& a, const Version& b) {
  // Order alone is not enough here: 1.0.0+a and 1.0.0+b compare as equal.
  return compareVersions(a, b) == 0 && a.build == b.build;
}

}  // namespace olvane::update
