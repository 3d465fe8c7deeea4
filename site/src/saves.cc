/*
 * Answers the requests that store, list and read an account's saved games. An upload goes through
 * readUpload(), which yields either a SaveUpload or the refusal to send back, then to the store,
 * whose outcome putSave() turns into a status. The three reads authenticate first and pass the
 * owner to the store with every lookup. versionJson() describes a version without its record;
 * versionAnswer() adds the record.
 */
#include "site/src/saves.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "common/utf8.h"
#include "site/src/answers.h"
#include "site/src/names.h"
#include "site/src/save_summary.h"
#include "site/src/sign_in.h"
#include "site/src/upload_body.h"

namespace olvane::site {

namespace {

constexpr const char* kUnknownDevice = "appareil inconnu";

// The name the game gave its device, as lists show it: without control
// characters, trimmed, cut to its first characters.
std::string deviceName(std::string_view given) {
  std::string plain;
  while (!given.empty()) {
    auto character = firstUtf8Character(given);
    // The JSON parser only lets well-formed UTF-8 through.
    if (!character) break;
    char32_t point = character->codePoint;
    // Drops both control ranges, 0x00 to 0x1F and 0x7F to 0x9F. A tab or line break vanishes
    // without leaving a space, so "a\tb" becomes "ab".
    if (point >= 0x20 && (point < 0x7F || point > 0x9F)) {
      plain.append(given.substr(0, character->length));
    }
    given.remove_prefix(character->length);
  }
  // Trimmed before counting, so leading spaces don't use up the characters allowed.
  std::string_view name = trimSpaces(plain);
  size_t chars = 0;
  size_t end = 0;
  while (end < name.size() && chars < kMaxDeviceChars) {
    // `end` moves by whole characters, so the cut never splits one: 60 two-byte letters keep all
    // their 120 bytes. The result needs no check, since `plain` was built from characters already
    // decoded.
    end += firstUtf8Character(name.substr(end))->length;
    ++chars;
  }
  // The cut can leave a space at the end: 59 letters, a space and more text come out as the 59
  // letters.
  name = trimSpaces(name.substr(0, end));
  return name.empty() ? kUnknownDevice : std::string(name);
}

// The upload in the body, or the answer that refuses it (400 or 413).
std::variant<SaveUpload, HttpResponse> readUpload(const HttpRequest& request) {
  auto body = readUploadBody(request.body);
  if (!body) return textError(400, body.error());
  if (!body->save) return textError(400, "« save » doit être un objet JSON : ta partie.");
  SaveUpload upload;
  upload.record = std::move(body->save->compact);
  // Measured on the compact text that will be stored, not on the body as sent.
  if (upload.record.size() > kMaxSaveBytes) {
    return textError(413, "Sauvegarde trop grande : " + kibibytes(kMaxSaveBytes) + " au plus.");
  }
  if (const auto& based = body->basedOn; based && !based->is_null()) {
    // Zero, negatives, fractions (even 3.0) and numbers beyond INT64_MAX are refused here, so the
    // conversion below always gives a positive id. An absent or null `basedOn` leaves the optional
    // empty, which carriesOn() accepts only for an account without a version.
    bool positive = (based->is_number_unsigned() && based->get<uint64_t>() > 0 &&
                     based->get<uint64_t>() <= INT64_MAX) ||
                    (based->is_number_integer() && based->get<int64_t>() > 0);
    if (!positive) {
      return textError(400, "« basedOn » doit être le numéro d’une sauvegarde, ou null.");
    }
    upload.basedOn = based->get<int64_t>();
  }
  upload.device = kUnknownDevice;
  if (const auto& device = body->device; device && !device->is_null()) {
    if (!device->is_string()) return textError(400, "« device » doit être un texte.");
    upload.device = deviceName(device->get_ref<const std::string&>());
  }
  upload.summary = body->save->summary;
  return upload;
}

nlohmann::json versionJson(const SavedGame& save) {
  return {{"id", save.id},
          {"savedAt", save.savedAt},
          {"device", save.device},
          {"summary", summaryJson(save.summary)}};
}

// A version with its record, which was valid JSON when it was stored.
HttpResponse versionAnswer(const SavedGame& save) {
  nlohmann::json answer = versionJson(save);
  // Parsed so that the record goes out as a nested object, not as a quoted string.
  answer["save"] = nlohmann::json::parse(save.record);
  return jsonAnswer(200, answer);
}

}  // namespace

HttpResponse putSave(SiteContext& site, const HttpRequest& request) {
  auto hash = bearerTokenHash(request);
  // A request without a usable token is turned away before its body is parsed.
  if (!hash) return textError(401, hash.error());
  int64_t now = site.config.clock();
  auto tooMany = [&] {
    auto response = textError(
        429, "Trop de sauvegardes envoyées : " + std::to_string(site.config.savesPerMinute) +
                 " par minute au plus.");
    response.headers.emplace_back("Retry-After", "10");
    return response;
  };
  auto read = readUpload(request);
  if (auto* refused = std::get_if<HttpResponse>(&read)) {
    // Every upload counts, a refused one too: an unreadable body costs the site as
    // much to refuse as a good one to store.
    auto owner = authenticate(site, request);
    // The owner must be known before the limit, which counts by account. An unknown token
    // therefore gets 401 even when its body is unreadable, and 429 takes precedence over the 400
    // or 413.
    if (!owner) return textError(401, owner.error());
    if (!site.saves->take(std::to_string(*owner), now)) return tooMany();
    return std::move(*refused);
  }
  // The token's owner, the limit and the upload are one trip to the store.
  auto outcome = site.store.uploadSave(*hash, now, *site.saves, std::get<SaveUpload>(read));
  if (auto* refused = std::get_if<UploadRefused>(&outcome)) {
    if (*refused == UploadRefused::kTooManyUploads) return tooMany();
    return textError(401, kUnknownSession);
  }
  if (auto* stored = std::get_if<StoredSave>(&outcome)) {
    return jsonAnswer(200, {{"id", stored->id}, {"savedAt", stored->savedAt}});
  }
  // Neither refused nor stored leaves the conflict. The answer describes the latest version
  // without its record, so the player can compare the two; its id is what a new upload must give
  // as `basedOn` to carry on from it.
  return jsonAnswer(
      409, {{"error", "Une autre partie a été sauvegardée entre-temps : choisis laquelle garder."},
            {"latest", versionJson(std::get<SaveConflict>(outcome).latest)}});
}

HttpResponse readLatestSave(SiteContext& site, const HttpRequest& request) {
  auto owner = authenticate(site, request);
  if (!owner) return textError(401, owner.error());
  auto latest = site.store.latestSave(*owner);
  // An account with no save yet is no error: 204, with an empty body.
  if (!latest) return {204, "", "", {}, {}};
  return versionAnswer(*latest);
}

HttpResponse listSaves(SiteContext& site, const HttpRequest& request) {
  auto owner = authenticate(site, request);
  if (!owner) return textError(401, owner.error());
  nlohmann::json saves = nlohmann::json::array();
  for (const SavedGame& save : site.store.listSaves(*owner)) saves.push_back(versionJson(save));
  return jsonAnswer(200, {{"saves", saves}});
}

HttpResponse readSave(SiteContext& site, const HttpRequest& request, std::string_view id) {
  auto owner = authenticate(site, request);
  if (!owner) return textError(401, owner.error());
  int64_t saveId = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), saveId);
  std::optional<SavedGame> save;
  // The whole segment must be a positive number: "12abc", "-3", an empty one and one too large for
  // int64_t all skip the store and end in the same 404 as an id it doesn't find.
  if (error == std::errc() && end == id.data() + id.size() && saveId > 0) {
    save = site.store.saveById(*owner, saveId);
  }
  if (!save) return textError(404, "Cette sauvegarde n’existe pas, ou plus.");
  return versionAnswer(*save);
}

}  // namespace olvane::site
