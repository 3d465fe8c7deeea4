#include "updater_bridge.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app.h"
#include "shell/host/core/self_check.h"
#include "shell/host/core/update_requests.h"
#include "shell/host/core/updater_settings.h"
#include "shell/update/installed_check.h"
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

class Updater;
using Step = std::function<void(Updater&)>;
// Hands a step from a worker to the main loop.
using Post = std::function<void(Step)>;

// The page's replies and the requests' bookkeeping stay on the main loop: a
// worker only ever holds numbers and copies of settings and releases, and posts
// what it finds there.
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
    const int request = requests_.startCheck(std::move(reply));
    startWorker([settings = settings_, request](const Post& post) {
      auto found = update::checkForUpdate(settings);
      post([request, found = std::move(found)](Updater& updater) {
        updater.requests_.finishCheck(request, found,
                                      update::isSystemInstallation(updater.program_));
      });
    });
  }

  void downloadAndInstall(int handle, Reply reply) override {
    Result<UpdateRequests::Installation> installation = requests_.startInstallation(handle, reply);
    // A refusal has already been replied.
    if (!installation) return;
    startWorker([settings = settings_, update = std::move(installation.value().update),
                 program = program_, job = installation->job](const Post& post) {
      auto sink = [&](const update::ProgressEvent& event) {
        post([job, record = event.record()](Updater& updater) {
          updater.requests_.addRecord(job, record);
        });
      };
      auto selfCheck = [](const std::filesystem::path& path) {
        Result<Done> checked = update::runSelfCheck(path, kSelfCheckLimit);
        // The player reads that the version was rolled back; the reason is for
        // whoever reads the program's log.
        if (!checked) std::cerr << "olvane: the new version failed: " << checked.error() << "\n";
        return checked;
      };
      Result<Done> installed =
          update::downloadAndInstall(update, settings, sink, program, selfCheck);
      post([job, installed = std::move(installed)](Updater& updater) {
        updater.requests_.finishJob(job, installed);
      });
    });
  }

  void nextEvents(int job, Reply reply) override { requests_.nextEvents(job, std::move(reply)); }

 private:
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
  UpdateRequests requests_;
};

}  // namespace

std::shared_ptr<Updates> makeUpdater(const App& app) {
  return std::make_shared<Updater>(updaterSettings(app.options.launch, std::getenv),
                                   app.options.executable);
}

}  // namespace olvane::host::gtk
