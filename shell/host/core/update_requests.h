// The updater's requests as the page sees them: the checks waiting for their
// answer, the releases found, the one installation job at a time with its
// progress records, and the page's request for the next ones. The platform layer
// runs the network and disk work on threads of its own and hands each outcome
// here on the bridge's thread, where every call of this class runs.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "common/result.h"
#include "shell/host/core/bridge.h"
#include "shell/update/found_updates.h"
#include "shell/update/manifest.h"

namespace olvane::host {

class UpdateRequests {
 public:
  // A check under way: its number, to hand to `finishCheck` with the outcome.
  int startCheck(Reply reply);
  // Answers check `request`: nothing, the found release's description with its
  // handle "rid", or the check's failure. `systemInstallation`: the page offers
  // no download to a game the package manager updates.
  void finishCheck(int request, const Result<std::optional<update::FoundUpdate>>& found,
                   bool systemInstallation);

  struct Installation {
    int job;
    update::FoundUpdate update;
  };
  // Starts a job for the release found under `handle` and replies {"job"}; for
  // an unknown handle, or while another job installs, replies the refusal, which
  // is also the failure returned.
  Result<Installation> startInstallation(int handle, const Reply& reply);
  // What the job's work reports, in order: its progress records, then its end.
  void addRecord(int job, nlohmann::json record);
  void finishJob(int job, Result<Done> outcome);

  // The page asks for the job's records not yet given. The reply waits until
  // there are some or the job has ended: {"events": [...], "done": bool}. A
  // failed job rejects with its failure once its records are given, and a job
  // is forgotten once its end is given.
  void nextEvents(int job, Reply reply);

 private:
  struct Job {
    std::vector<nlohmann::json> records;
    std::optional<Result<Done>> outcome;  // nothing while the job runs
  };

  void giveRecords(int job);

  update::FoundUpdates found_;
  std::map<int, Reply> checks_;
  std::map<int, Job> jobs_;
  std::map<int, Reply> waiting_;
  int lastCheck_ = 0;
  int lastJob_ = 0;
  bool installing_ = false;
};

}  // namespace olvane::host
