#include "site/src/name_key.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>
#include <set>
#include <stdexcept>

#include "common/utf8.h"

namespace olvane::site {

namespace {

void check(UErrorCode status, const char* step) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(step) + ": " + u_errorName(status));
}

// Made once: ICU's checker is safe to share between threads for skeletons.
const USpoofChecker& spoofChecker() {
  static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> made(uspoof_open(&status),
                                                                  uspoof_close);
    check(status, "uspoof_open");
    uspoof_setChecks(made.get(), USPOOF_CONFUSABLE, &status);
    check(status, "uspoof_setChecks");
    return made;
  }();
  return *checker;
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// `name` in the form `form` gives, `what` naming that form in a failure.
icu::UnicodeString normalized(const icu::Normalizer2* (*form)(UErrorCode&), std::string_view name,
                              const char* what) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = form(status);
  check(status, what);
  auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
  icu::UnicodeString result = normalizer->normalize(text, status);
  check(status, what);
  return result;
}

}  // namespace

std::string composedName(std::string_view name) {
  // ICU would turn broken bytes into U+FFFD: kept broken, a check refuses them.
  if (validUtf8Prefix(name) != name.size()) return std::string(name);
  return toUtf8(normalized(icu::Normalizer2::getNFCInstance, name, "NFC"));
}

std::string nameKey(std::string_view name) {
  // Case and compatibility forms fold before the skeleton, whose table knows
  // neither; the skeleton's own prototypes are sometimes capitals (the digit zero
  // maps to "O"), hence the second fold.
  icu::UnicodeString folded =
      normalized(icu::Normalizer2::getNFKCCasefoldInstance, name, "NFKC_Casefold");
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString skeleton;
  uspoof_getSkeletonUnicodeString(&spoofChecker(), 0, folded, skeleton, &status);
  check(status, "uspoof_getSkeleton");
  return toUtf8(skeleton.foldCase());
}

std::vector<std::optional<std::string>> keysOfOlderNames(
    const std::vector<std::string>& namesOldestFirst) {
  std::set<std::string, std::less<>> held;
  std::vector<std::optional<std::string>> keys;
  for (const std::string& name : namesOldestFirst) {
    std::string key = nameKey(name);
    keys.push_back(held.insert(key).second ? std::optional(std::move(key)) : std::nullopt);
  }
  return keys;
}

}  // namespace olvane::site
