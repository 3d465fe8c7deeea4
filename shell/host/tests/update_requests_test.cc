// Which reply the updater's work reaches: checks, the installation job, its
// progress records and its end, whatever order they come in.
#include "shell/host/core/update_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace olvane::host {
namespace {

// What a check that finds release 2.0.0 hands over.
Result<std::optional<update::FoundUpdate>> release() {
  // The first version is the one found and the second the one running; the empty fields come out
  // as null in the reply to the page.
  return std::optional<update::FoundUpdate>(
      update::FoundUpdate{"2.0.0", "1.0.0", std::nullopt, std::nullopt, {}, {}});
}

// The page's side: each reply is recorded as "<request>: <value>" or
// "<request>: refused <text>".
struct Page {
  UpdateRequests requests;
  std::vector<std::string> replies;

  // The callback keeps its own copy of the label but points back to this Page, so the Page must
  // not be moved or destroyed before the last reply is called.
  Reply replyTo(std::string request) {
    return [this, request](const Answer& answer) {
      replies.push_back(request + ": " + (answer ? answer->dump() : "refused " + answer.error()));
    };
  }
  // A check that finds the release, then its installation: job 1.
  void install() {
    // The release found here gets handle 1, which the next line installs; the two replies are then
    // cleared so that a case lists just what its own steps cause.
    requests.finishCheck(requests.startCheck(replyTo("check")), release(), false);
    requests.startInstallation(1, replyTo("install"));
    replies.clear();
  }
  void ask(int job = 1) { requests.nextEvents(job, replyTo("events")); }
};

TEST(UpdateRequests, EachProgressRequestGetsTheRecordsAndTheEndInOrder) {
  const Result<Done> failed = Failure{"Download request failed with status: 404 Not Found"};
  struct Case {
    std::string name;
    std::function<void(Page&)> steps;
    std::vector<std::string> replies;
  };
  const Case cases[] = {
      {"records asked for before they come wait for the first",
       [](Page& p) {
         // The waiting request is used up by "a"; "b" stays queued for a next request, which this
         // case does not make.
         p.ask();
         p.requests.addRecord(1, "a");
         p.requests.addRecord(1, "b");
       },
       {R"(events: {"done":false,"events":["a"]})"}},
      {"records that come before they are asked for are given together",
       [](Page& p) {
         // The first request takes both records at once; the second finds none left and keeps
         // waiting, hence a single reply.
         p.requests.addRecord(1, "a");
         p.requests.addRecord(1, "b");
         p.ask();
         p.ask();
       },
       {R"(events: {"done":false,"events":["a","b"]})"}},
      {"a job that ended before it was asked gives its last records with the end",
       [](Page& p) {
         // A successful end shares the reply with the last records and the job is forgotten with
         // it, so the second request is refused.
         p.requests.addRecord(1, "a");
         p.requests.finishJob(1, Done{});
         p.ask();
         p.ask();
       },
       {R"(events: {"done":true,"events":["a"]})", "events: refused no update job 1"}},
      {"a job that ends while it is asked answers with the end alone",
       [](Page& p) {
         // No record came, so the end is handed over with an empty list.
         p.ask();
         p.requests.finishJob(1, Done{});
       },
       {R"(events: {"done":true,"events":[]})"}},
      {"a failure comes after every record, then the job is forgotten",
       [&failed](Page& p) {
         // A refusal carries just a text, so unlike a success it cannot share a reply with
         // records: the first request drains "a", the second gets the error and the third finds no
         // job.
         p.requests.addRecord(1, "a");
         p.requests.finishJob(1, failed);
         p.ask();
         p.ask();
         p.ask();
       },
       {R"(events: {"done":false,"events":["a"]})",
        "events: refused Download request failed with status: 404 Not Found",
        "events: refused no update job 1"}},
      {"a failure while it is asked rejects at once",
       [&failed](Page& p) {
         // With no record queued, the waiting request itself takes the failure.
         p.ask();
         p.requests.finishJob(1, failed);
       },
       {"events: refused Download request failed with status: 404 Not Found"}},
      {"one request at a time waits for a job",
       [](Page& p) {
         // The second request is refused on the spot while the first keeps its place, so the
         // refusal is recorded before the answer.
         p.ask();
         p.ask();
         p.requests.addRecord(1, "a");
       },
       {"events: refused the progress of job 1 is already awaited",
        R"(events: {"done":false,"events":["a"]})"}},
      {"a job the page never had",
       [](Page& p) {
         p.ask(2);
         p.ask(0);
       },
       {"events: refused no update job 2", "events: refused no update job 0"}},
      {"one installation at a time, and another once it has ended",
       [](Page& p) {
         // Refused because install() has left job 1 running.
         p.requests.startInstallation(1, p.replyTo("install"));
         // The end frees the place for another installation even though the page has not asked for
         // it yet.
         p.requests.finishJob(1, Done{});
         // Handle 1 still names the release after its first installation, and the new job gets the
         // next number, 2.
         p.requests.startInstallation(1, p.replyTo("install"));
         // Job 2 is running by now, yet the refusal speaks of the handle: an unknown handle is
         // reported ahead of a busy updater. The error reaches the caller as well as the reply.
         auto unknown = p.requests.startInstallation(7, p.replyTo("install"));
         EXPECT_EQ(unknown ? "" : unknown.error(), "no update was found under handle 7");
       },
       {"install: refused an update is already being installed", R"(install: {"job":2})",
        "install: refused no update was found under handle 7"}},
      {"what comes late for a forgotten job reaches nobody",
       [](Page& p) {
         // The first request takes the end and so forgets the job; the record and the second end
         // that follow must add no reply.
         p.requests.finishJob(1, Done{});
         p.ask();
         p.ask();
         p.requests.addRecord(1, "late");
         p.requests.finishJob(1, Done{});
       },
       {R"(events: {"done":true,"events":[]})", "events: refused no update job 1"}},
  };
  // Each case gets a fresh page whose job 1 is already running, so no state passes from one case
  // to the next.
  for (const Case& c : cases) {
    Page page;
    page.install();
    c.steps(page);
    EXPECT_EQ(page.replies, c.replies) << c.name;
  }
}

TEST(UpdateRequests, AChecksAnswerReachesItsOwnRequest) {
  Page page;
  const int first = page.requests.startCheck(page.replyTo("first"));
  const int second = page.requests.startCheck(page.replyTo("second"));
  const int third = page.requests.startCheck(page.replyTo("third"));
  // The checks end in another order than they started. This one is the first to find a release, so
  // its handle is 1 although it was started second; the `true` comes out as systemInstallation.
  page.requests.finishCheck(second, release(), true);
  // Finding no update is a normal answer, null, and not a refusal.
  page.requests.finishCheck(first, std::optional<update::FoundUpdate>(), false);
  page.requests.finishCheck(third, Failure{"Could not fetch a valid release JSON"}, false);
  page.requests.finishCheck(first, release(), false);  // answered already
  EXPECT_EQ(page.replies,
            (std::vector<std::string>{
                R"(second: {"body":null,"currentVersion":"1.0.0","date":null,"rawJson":null,)"
                R"("rid":1,"systemInstallation":true,"version":"2.0.0"})",
                "first: null", "third: refused Could not fetch a valid release JSON"}));
  // The handle names the release the check found.
  page.requests.startInstallation(1, page.replyTo("install"));
  EXPECT_EQ(page.replies.back(), R"(install: {"job":1})");
}

TEST(UpdateRequests, RepliesStillWaitingWhenTheUpdaterEndsAreLetGoUnanswered) {
  // Held by pointer so that the test can destroy the requests at a chosen moment and look at the
  // replies afterwards.
  auto page = std::make_unique<Page>();
  page->install();
  // Each living copy of the reply holds this counter, so use_count() shows how many are still kept
  // and the value how many calls were made.
  auto calls = std::make_shared<int>(0);
  const Reply counted = [calls](const Answer&) { ++*calls; };
  page->requests.startCheck(counted);
  page->requests.nextEvents(1, counted);
  page->requests.addRecord(1, "a");  // answers the progress request
  page->requests.nextEvents(1, counted);
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(calls.use_count(), 4);  // held by `counted` and the two waiting replies
  page.reset();
  // Destruction dropped both waiting copies without calling them: the value stays 1, and just
  // `calls` and `counted` still hold the counter.
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(calls.use_count(), 2);
}

}  // namespace
}  // namespace olvane::host
