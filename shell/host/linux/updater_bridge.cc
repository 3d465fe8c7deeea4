#include "updater_bridge.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app.h"
#include "shell/host/core/self_check.h"
#include "shell/host/core/updater_settings.h"
#include "shell/update/found_updates.h"
#include "shell/update/self_check_run.h"
#include "shell/update/updater.h"

namespace olvane::host::gtk {

namespace {

// A new program's self-check gets the page's own time limit, plus the time to
// start a web view on a busy machine.
constexpr std::chrono::seconds kSelfCheckLimit{kSelfCheckSeconds + 30};

// The worker threads of one updater: how many still run, and the flag that
// asks their requests to end.
struct Workers {
  std::mutex mutex;
  std::condition_variable finished;
  int running = 0;
  std::atomic<bool> stop = false;
};

// One download-and-install, shared by its worker (which adds to it) and the
// main loop (which gives it to the page).
struct Job {
  std::mutex mutex;
  std::deque<nlohmann::json> events;
  bool ended = false;
  std::optional<Failure> failure;

  void add(nlohmann::json event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
  void end(std::optional<Failure> why) {
    std::lock_guard lock(mutex);
    ended = true;
    failure = std::move(why);
  }
};

class Updater;
using Step = std::function<void(Updater&)>;
// Hands a step from a worker to the main loop.
using Post = std::function<void(Step)>;

// The page's replies stay on the main loop: a worker only ever holds numbers,
// copies of settings and releases, and the job it fills.
class Updater final : public Updates, public std::enable_shared_from_this<Updater> {
 public:
  Updater(update::UpdaterSettings settings, std::filesystem::path program)
      : workers_(std::make_shared<Workers>()),
        settings_(std::move(settings)),
        program_(std::move(program)) {
    settings_.https.stop = &workers_->stop;
  }

  ~Updater() override {
    workers_->stop = true;
    std::unique_lock lock(workers_->mutex);
    workers_->finished.wait(lock, [this] { return workers_->running == 0; });
  }

  void check(Reply reply) override {
    const int request = ++lastRequest_;
    checks_.emplace(request, std::move(reply));
    startWorker([settings = settings_, request](const Post& post) {
      auto found = update::checkForUpdate(settings);
      post([request, found = std::move(found)](Updater& updater) {
        updater.answerCheck(request, found);
      });
    });
  }

  void downloadAndInstall(int handle, Reply reply) override {
    auto update = found_.find(handle);
    if (!update) {
      reply(refused("no update was found under handle " + std::to_string(handle)));
      return;
    }
    // Two installations at once would race for the same program file.
    if (installing_) {
      reply(refused("an update is already being installed"));
      return;
    }
    installing_ = true;
    const int id = ++lastJob_;
    auto job = std::make_shared<Job>();
    jobs_.emplace(id, job);
    startWorker([settings = settings_, update = std::move(*update), program = program_, job,
                 id](const Post& post) {
      auto sink = [&](const update::ProgressEvent& event) {
        job->add(event.record());
        post([id](Updater& updater) { updater.giveEvents(id); });
      };
      auto selfCheck = [](const std::filesystem::path& path) {
        return update::passesSelfCheck(path, kSelfCheckLimit);
      };
      auto installed = update::downloadAndInstall(update, settings, sink, program, selfCheck);
      job->end(installed ? std::nullopt : std::optional<Failure>(Failure{installed.error()}));
      post([id](Updater& updater) {
        updater.installing_ = false;
        updater.giveEvents(id);
      });
    });
    reply(resolved({{"job", id}}));
  }

  void nextEvents(int id, Reply reply) override {
    if (!jobs_.contains(id)) {
      reply(refused("no update job " + std::to_string(id)));
      return;
    }
    if (waiting_.contains(id)) {
      reply(refused("the progress of job " + std::to_string(id) + " is already awaited"));
      return;
    }
    waiting_.emplace(id, std::move(reply));
    giveEvents(id);
  }

 private:
  void answerCheck(int request, const Result<std::optional<update::FoundUpdate>>& found) {
    auto waiting = checks_.extract(request);
    if (waiting.empty()) return;
    Reply& reply = waiting.mapped();
    if (!found) {
      reply(refused(found.error()));
    } else if (!*found) {
      reply(resolved());
    } else {
      nlohmann::json descriptor = update::describe(**found);
      descriptor["rid"] = found_.keep(**found);
      // The page offers no download to a game the package manager updates.
      descriptor["systemInstallation"] = update::isSystemInstallation(program_);
      reply(resolved(std::move(descriptor)));
    }
  }

  // Answers the page's waiting request for job `id` once there is something to
  // say: the records so far, the end, or the failure once every record is given.
  void giveEvents(int id) {
    auto waiting = waiting_.find(id);
    auto job = jobs_.find(id);
    if (waiting == waiting_.end() || job == jobs_.end()) return;
    nlohmann::json events = nlohmann::json::array();
    bool ended = false;
    std::optional<Failure> failure;
    {
      std::lock_guard lock(job->second->mutex);
      for (auto& event : job->second->events) events.push_back(std::move(event));
      job->second->events.clear();
      ended = job->second->ended;
      failure = job->second->failure;
    }
    if (events.empty() && !ended) return;
    Reply reply = std::move(waiting->second);
    waiting_.erase(waiting);
    if (ended && (events.empty() || !failure)) jobs_.erase(job);
    if (ended && failure && events.empty()) {
      reply(refused(failure->text));
    } else {
      const bool done = ended && !failure;
      reply(resolved({{"events", std::move(events)}, {"done", done}}));
    }
  }

  // Runs `work` on a thread of its own. Its steps for the main loop are
  // dropped when this updater is gone by the time they run.
  void startWorker(std::function<void(const Post&)> work) {
    {
      std::lock_guard lock(workers_->mutex);
      ++workers_->running;
    }
    std::thread([work = std::move(work), workers = workers_, self = weak_from_this()]() mutable {
      work([&self](Step step) { postToMainLoop(self, std::move(step)); });
      work = nullptr;  // what it holds goes before the updater may end
      std::lock_guard lock(workers->mutex);
      --workers->running;
      workers->finished.notify_all();
    }).detach();
  }

  static void postToMainLoop(std::weak_ptr<Updater> updater, Step step) {
    struct Posted {
      std::weak_ptr<Updater> updater;
      Step step;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* posted = static_cast<Posted*>(data);
          if (auto updater = posted->updater.lock()) posted->step(*updater);
          return G_SOURCE_REMOVE;
        },
        new Posted{std::move(updater), std::move(step)},
        [](gpointer data) { delete static_cast<Posted*>(data); });
  }

  std::shared_ptr<Workers> workers_;
  update::UpdaterSettings settings_;
  std::filesystem::path program_;
  update::FoundUpdates found_;
  std::map<int, Reply> checks_;
  std::map<int, std::shared_ptr<Job>> jobs_;
  std::map<int, Reply> waiting_;
  int lastRequest_ = 0;
  int lastJob_ = 0;
  bool installing_ = false;
};

}  // namespace

std::shared_ptr<Updates> makeUpdater(const App& app) {
  return std::make_shared<Updater>(updaterSettings(app.options.launch, std::getenv),
                                   app.options.executable);
}

}  // namespace olvane::host::gtk
