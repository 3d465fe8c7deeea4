#include "site/src/save_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace olvane::site {

namespace {

double figure(const nlohmann::json& record, const char* field) {
  auto found = record.find(field);
  if (found == record.end() || !found->is_number()) return 0;
  double value = found->get<double>();
  return std::isfinite(value) && value >= 0 ? value : 0;
}

// Truthy as the game reads its own list: anything but null, false, 0 and "".
bool truthy(const nlohmann::json& entry) {
  if (entry.is_null()) return false;
  if (entry.is_boolean()) return entry.get<bool>();
  if (entry.is_number()) {
    double value = entry.get<double>();
    return value != 0 && !std::isnan(value);
  }
  if (entry.is_string()) return !entry.get_ref<const std::string&>().empty();
  return true;
}

int64_t trophiesWon(const nlohmann::json& record) {
  auto won = record.find("won");
  if (won == record.end() || !won->is_array()) return 0;
  int64_t count = 0;
  for (const auto& entry : *won) count += truthy(entry) ? 1 : 0;
  return count;
}

}  // namespace

SaveSummary summarizeRecord(const nlohmann::json& record) {
  SaveSummary summary;
  if (!record.is_object()) return summary;
  summary.thisLife = figure(record, "total");
  // As the game adds: a sum past the largest number stops there, where JSON could
  // not carry an infinity.
  summary.earned =
      std::min(figure(record, "ever") + summary.thisLife, std::numeric_limits<double>::max());
  summary.rep = figure(record, "rep");
  summary.rebirths = figure(record, "lives");
  summary.trophies = trophiesWon(record);
  summary.duelsWon = figure(record, "wins");
  summary.playedAt = figure(record, "at");
  return summary;
}

nlohmann::json summaryJson(const SaveSummary& summary) {
  return {{"earned", summary.earned},     {"thisLife", summary.thisLife},
          {"rep", summary.rep},           {"rebirths", summary.rebirths},
          {"trophies", summary.trophies}, {"duelsWon", summary.duelsWon},
          {"playedAt", summary.playedAt}};
}

}  // namespace olvane::site
