// The game's saved games on the account (PUT and GET /api/app/save, GET
// /api/app/saves and /api/app/saves/ID): an upload is stored only when it carries on
// from the account's latest version, so that two devices never overwrite each
// other unseen; the account keeps a few older versions to go back to
// (save_keeping.h). Saves never touch the score.
#pragma once

#include <cstddef>
#include <string_view>

#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

// A record's compact JSON text holds at most this many bytes.
inline constexpr size_t kMaxSaveBytes = 8 * 1024;
// A device's name is cut to this many characters.
inline constexpr size_t kMaxDeviceChars = 60;

// PUT /api/app/save.
HttpResponse putSave(SiteContext& site, const HttpRequest& request);
// GET /api/app/save: the latest version, record included; 204 without one.
HttpResponse readLatestSave(SiteContext& site, const HttpRequest& request);
// GET /api/app/saves: every kept version's summary, newest first.
HttpResponse listSaves(SiteContext& site, const HttpRequest& request);
// GET /api/app/saves/ID, where `id` is the path's still-encoded segment.
HttpResponse readSave(SiteContext& site, const HttpRequest& request, std::string_view id);

}  // namespace olvane::site
