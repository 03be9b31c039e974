#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/canvas/cache_pump.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

struct Job {
  std::shared_ptr<CopyChannel> worker_end = std::make_shared<CopyChannel>();
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::optional<CopyJob> slot;
  explicit Job(std::uint64_t tab_uid) { slot = CopyJob{worker_end, cancel, tab_uid}; }
};

std::vector<panes::DocTab> tabs_with_uid(std::uint64_t uid) {
  std::vector<panes::DocTab> tabs(1);
  tabs[0].uid = uid;
  return tabs;
}

std::optional<std::string> pump(std::vector<panes::DocTab>& tabs, Job& job, bool clipboard_used = false) {
  toolkit::Context context;
  PumpFrame frame;
  frame.tabs = tabs;
  frame.copy_job = &job.slot;
  frame.clipboard_command_pending = clipboard_used;
  pump_page_cache(frame, context);
  return frame.copy_text;
}

TEST(CopyJob, TheTextIsTakenOnceItArrives) {
  auto tabs = tabs_with_uid(5);
  Job job(5);
  EXPECT_FALSE(pump(tabs, job));
  EXPECT_TRUE(job.slot);  // still waiting
  {
    std::lock_guard lock(job.worker_end->mutex);
    job.worker_end->text = "copied words";
  }
  EXPECT_EQ(pump(tabs, job), "copied words");
  EXPECT_FALSE(job.slot);
  EXPECT_TRUE(job.cancel->load());
}

TEST(CopyJob, AbandonedWhenItsTabGoesOrSomethingElseWasCopied) {
  struct Case {
    std::uint64_t tab_uid;
    bool clipboard_used;
    bool worker_left;
  };
  const Case cases[] = {{9, false, false}, {5, true, false}, {5, false, true}};
  for (const Case& c : cases) {
    auto tabs = tabs_with_uid(c.tab_uid);
    Job job(5);
    if (c.worker_left) job.worker_end.reset();
    {
      // A text that arrives too late is never copied.
      std::lock_guard lock(job.slot->channel->mutex);
      if (!c.worker_left) job.slot->channel->text = "late";
    }
    const auto copied = pump(tabs, job, c.clipboard_used);
    EXPECT_FALSE(copied) << c.tab_uid;
    EXPECT_FALSE(job.slot);
    EXPECT_TRUE(job.cancel->load());
  }
  // An empty text ends the job without copying.
  auto tabs = tabs_with_uid(5);
  Job empty(5);
  empty.worker_end->text = "";
  EXPECT_FALSE(pump(tabs, empty));
  EXPECT_FALSE(empty.slot);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
