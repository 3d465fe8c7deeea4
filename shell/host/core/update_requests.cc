/*
 * Pairs results that arrive later with the page's replies, by number. A check parks its reply
 * until finishCheck takes it out and answers. A job gathers records and an outcome, while
 * nextEvents parks a reply for them; addRecord, finishJob and nextEvents each end in giveRecords,
 * which answers once both sides are present, whichever came first.
 */
#include "update_requests.h"

#include <string>
#include <utility>

namespace olvane::host {

int UpdateRequests::startCheck(Reply reply) {
  const int request = ++lastCheck_;
  checks_.emplace(request, std::move(reply));
  return request;
}

void UpdateRequests::finishCheck(int request,
                                 const Result<std::optional<update::FoundUpdate>>& found,
                                 bool systemInstallation) {
  // Taking the entry out of the map means a check is answered at most once; an unknown or already
  // finished number is ignored.
  auto waiting = checks_.extract(request);
  if (waiting.empty()) return;
  const Reply& reply = waiting.mapped();
  if (!found) {
    reply(refused(found.error()));
  } else if (!*found) {
    reply(resolved());
  } else {
    nlohmann::json descriptor = update::describe(**found);
    descriptor["rid"] = found_.keep(**found);
    descriptor["systemInstallation"] = systemInstallation;
    reply(resolved(std::move(descriptor)));
  }
}

Result<UpdateRequests::Installation> UpdateRequests::startInstallation(int handle,
                                                                       const Reply& reply) {
  auto refuse = [&](std::string why) {
    reply(refused(why));
    return Failure{std::move(why)};
  };
  std::optional<update::FoundUpdate> update = found_.find(handle);
  if (!update) return refuse("no update was found under handle " + std::to_string(handle));
  // Two installations at once would race for the same program file.
  if (installing_) return refuse("an update is already being installed");
  // Set only after both refusals and cleared only by finishJob, so each started job has to be
  // finished, on failure too, or later installations are refused.
  installing_ = true;
  const int job = ++lastJob_;
  jobs_.emplace(job, Job{});
  reply(resolved({{"job", job}}));
  return Installation{job, std::move(*update)};
}

void UpdateRequests::addRecord(int job, nlohmann::json record) {
  auto found = jobs_.find(job);
  if (found == jobs_.end()) return;
  found->second.records.push_back(std::move(record));
  giveRecords(job);
}

void UpdateRequests::finishJob(int job, Result<Done> outcome) {
  installing_ = false;
  auto found = jobs_.find(job);
  if (found == jobs_.end()) return;
  found->second.outcome = std::move(outcome);
  giveRecords(job);
}

void UpdateRequests::nextEvents(int job, Reply reply) {
  if (!jobs_.contains(job)) {
    reply(refused("no update job " + std::to_string(job)));
    return;
  }
  if (waiting_.contains(job)) {
    reply(refused("the progress of job " + std::to_string(job) + " is already awaited"));
    return;
  }
  waiting_.emplace(job, std::move(reply));
  giveRecords(job);
}

// Answers the page's waiting request for the job once there is something to
// say: the records so far, the end, or the failure once every record is given.
void UpdateRequests::giveRecords(int id) {
  auto waiting = waiting_.find(id);
  auto job = jobs_.find(id);
  if (waiting == waiting_.end() || job == jobs_.end()) return;
  if (job->second.records.empty() && !job->second.outcome) return;
  // The reply leaves the map before it is called, so the job no longer counts as awaited when the
  // page asks again.
  const Reply reply = std::move(waiting->second);
  waiting_.erase(waiting);
  nlohmann::json records = nlohmann::json::array();
  for (auto& record : job->second.records) records.push_back(std::move(record));
  job->second.records.clear();
  // A copy, because the erase below may destroy the job while its error is still needed for the
  // reply.
  const std::optional<Result<Done>> outcome = job->second.outcome;
  const bool failed = outcome && !outcome->ok();
  // A success ends with its last records, but a failure waits for an answer of its own. With two
  // records and a failure pending, the first answer gives both with done false and keeps the job;
  // the next request gets the error and the job is gone.
  if (outcome && (records.empty() || !failed)) jobs_.erase(job);
  if (failed && records.empty()) {
    reply(refused(outcome->error()));
  } else {
    reply(resolved({{"events", std::move(records)}, {"done", outcome && !failed}}));
  }
}

}  // namespace olvane::host
