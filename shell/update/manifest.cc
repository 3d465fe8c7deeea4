/*
 * Turns the endpoint's response body into a decision: no newer release, a newer one with its
 * package for this platform, or a failure. findUpdate parses the text and hands it to
 * readManifest, which checks the fields before the versions are compared, so a malformed manifest
 * fails even when it announces an old version. describe then turns a found release into JSON for
 * the page.
 */
#include "manifest.h"

#include "rfc3339.h"

namespace olvane::update {
namespace {

Failure notSet(std::string_view field) {
  return Failure{"the `" + std::string(field) + "` field was not set on the updater response"};
}

Failure notAString(std::string_view field) {
  return Failure{"invalid type for `" + std::string(field) + "`: expected a string"};
}

// A required string field of `object`.
Result<std::string> requiredText(const nlohmann::json& object, std::string_view field) {
  auto found = object.find(field);
  if (found == object.end() || found->is_null()) return notSet(field);
  if (!found->is_string()) return notAString(field);
  return found->get<std::string>();
}

// Absent and null both give success with an empty optional; a value of another type fails.
Result<std::optional<std::string>> optionalText(const nlohmann::json& object,
                                                std::string_view field) {
  auto found = object.find(field);
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return notAString(field);
  return std::optional(found->get<std::string>());
}

Result<PackageEntry> readEntry(const nlohmann::json& object) {
  auto url = requiredText(object, "url");
  if (!url) return Failure{url.error()};
  auto signature = requiredText(object, "signature");
  if (!signature) return Failure{signature.error()};
  return PackageEntry{*url, *signature};
}

}  // namespace

Result<Manifest> readManifest(const nlohmann::json& json) {
  if (!json.is_object()) return Failure{"the updater response is not a JSON object"};
  Manifest manifest;

  // Older release tools wrote the version under `name`.
  auto versionField = !json.contains("version") && json.contains("name") ? "name" : "version";
  // `name` is read only when the `version` key is absent; a null `version` still fails as not set.
  auto version = requiredText(json, versionField);
  if (!version) return Failure{version.error()};
  auto parsed = parseVersion(withoutVPrefix(*version));
  if (!parsed)
    return Failure{"invalid value for `version`: " + *version +
                   " is not a semantic version: " + parsed.error()};
  manifest.version = *parsed;

  auto notes = optionalText(json, "notes");
  if (!notes) return Failure{notes.error()};
  manifest.notes = *notes;

  auto pubDate = optionalText(json, "pub_date");
  if (!pubDate) return Failure{pubDate.error()};
  if (*pubDate) {
    auto canonical = canonicalRfc3339(**pubDate);
    if (!canonical) return Failure{"invalid value for `pub_date`: " + canonical.error()};
    manifest.pubDate = *canonical;
  }

  // A null `platforms` counts as absent, and the url and signature are then required at the top
  // level. An empty object gives an empty table instead, in which findUpdate will find no key.
  if (auto platforms = json.find("platforms"); platforms != json.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return Failure{"invalid type for `platforms`: expected an object"};
    manifest.platforms.emplace();
    // Every entry is read, including those for other platforms, so one without a signature fails
    // the whole manifest.
    for (const auto& [key, entry] : platforms->items()) {
      if (!entry.is_object())
        return Failure{"invalid type for `platforms." + key + "`: expected an object"};
      auto read = readEntry(entry);
      if (!read) return Failure{read.error()};
      manifest.platforms->emplace_back(key, *read);
    }
  } else {
    auto read = readEntry(json);
    if (!read) return Failure{read.error()};
    manifest.package = *read;
  }
  return manifest;
}

Result<std::optional<FoundUpdate>> findUpdate(std::string_view body, const Version& current,
                                              const std::vector<std::string>& platformKeys) {
  // With exceptions turned off, bad JSON comes back as a discarded value.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) return Failure{"the updater response is not valid JSON"};
  auto manifest = readManifest(json);
  if (!manifest) return Failure{manifest.error()};
  // Comes before the platform lookup, so an older or equal release that lacks this platform means
  // no update, not a failure.
  if (compareVersions(manifest->version, current) <= 0) return std::optional<FoundUpdate>();

  std::optional<PackageEntry> package = manifest->package;
  if (manifest->platforms) {
    // The order of the keys decides, not that of the table: with "linux-x86_64-zip" and
    // "linux-x86_64" both listed, the first wins wherever it stands. `package` is still empty
    // here, because readManifest fills it only when there is no table.
    for (const auto& key : platformKeys) {
      for (const auto& [name, entry] : *manifest->platforms)
        if (name == key) package = entry;
      if (package) break;
    }
    if (!package) {
      std::string tried;
      for (const auto& key : platformKeys) tried += (tried.empty() ? "`" : "`, `") + key;
      return Failure{"None of the fallback platforms " + tried +
                     "` were found in the response `platforms` object"};
    }
  }
  return std::optional(FoundUpdate{manifest->version.text(), current.text(), manifest->pubDate,
                                   manifest->notes, json, *package});
}

nlohmann::json describe(const FoundUpdate& update) {
  auto orNull = [](const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
  };
  // Absent texts become JSON null, so the page receives the same five keys each time.
  return {{"version", update.version},
          {"currentVersion", update.currentVersion},
          {"date", orNull(update.date)},
          {"body", orNull(update.body)},
          {"rawJson", update.rawJson}};
}

}  // namespace olvane::update
