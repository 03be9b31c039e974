#include "engine/render/pool.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <map>
#include <thread>

#include "engine/render/detail/job_board.h"
#include "engine/render/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::render {
namespace {

using namespace std::chrono_literals;
using testing::make_pdf;
using testing::PageSpec;
using testing::shared_bytes;

RenderRequest job(std::uint64_t page, float scale = 1, RenderKind kind = RenderKind::Image) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  r.kind = kind;
  return r;
}

std::shared_ptr<const ByteVector> pages(std::size_t n) {
  std::vector<PageSpec> specs(n);
  for (std::size_t i = 0; i < n; ++i) {
    specs[i].entries = "/MediaBox [0 0 " + std::to_string(100 + i) + " 50]";
  }
  return shared_bytes(make_pdf(specs));
}

// Polls until a result comes or the deadline passes.
std::optional<RenderResult> wait_result(RenderPool& pool, std::chrono::milliseconds deadline = 20s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (auto r = pool.poll()) return r;
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

// A page whose drawing takes far longer than the tests' time limits: 360,000
// rectangles through nested forms.
std::shared_ptr<const ByteVector> heavy_pdf() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  std::string leaf, mid, top;
  for (int i = 0; i < 100; ++i) leaf += std::to_string(i % 7) + " 0 50 50 re f 0.5 0 0 0.5 1 1 cm ";
  for (int i = 0; i < 60; ++i) mid += "/A Do ";
  for (int i = 0; i < 60; ++i) top += "/B Do ";
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject "
              "<< /B 7 0 R >> >> /Contents 5 0 R >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R >>");
  b.stream(5, "", top);
  b.stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 200 200]", leaf);
  b.stream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /A 6 0 R >> >>", mid);
  b.stream(8, "", "0 0 1 rg 10 10 20 20 re f");
  b.trailer("/Root 1 0 R");
  return shared_bytes(b.build());
}

TEST(RenderPool, InlinePoolRendersInsidePollInBatchOrder) {
  RenderPool pool(pages(3), 4, {}, /*inline_mode=*/true);
  EXPECT_TRUE(pool.is_inline());
  EXPECT_FALSE(pool.poll());
  pool.submit({job(2), job(0), job(2), job(1)});
  std::vector<std::uint64_t> order;
  while (auto r = pool.poll()) {
    ASSERT_FALSE(r->error) << *r->error;
    EXPECT_EQ(r->width, 100 + r->request.page);
    order.push_back(r->request.page);
  }
  EXPECT_EQ(order, (std::vector<std::uint64_t>{2, 0, 1}));
}

TEST(RenderPool, WorkersAnswerEveryJobOnce) {
  RenderPool pool(pages(6), 0, {}, false);  // 0 still starts one worker
  EXPECT_FALSE(pool.is_inline());
  EXPECT_EQ(pool.running_workers(), 1u);
  RenderPool many(pages(6), 3, {}, false);
  std::vector<RenderRequest> batch;
  for (std::uint64_t p = 0; p < 6; ++p) batch.push_back(job(p));
  batch.push_back(job(0));
  many.submit(batch);
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 6; ++i) {
    auto r = wait_result(many);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->error) << *r->error;
    EXPECT_TRUE(seen.insert(r->request.page).second);
    EXPECT_EQ(r->width, 100 + r->request.page);
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(many.poll());
}

TEST(RenderPool, WorkerThreadsAreNamedByIndex) {
  RenderPool pool(pages(1), 2, {}, false);
  EXPECT_EQ(render_worker_name(1), "pdfdrell-render-1");
  // Linux keeps the first 15 bytes of a thread name; a new thread names
  // itself shortly after it starts.
  auto count_named = [] {
    int named = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
      while (dirent* e = readdir(dir)) {
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "pdfdrell-render") ++named;
      }
      closedir(dir);
    }
    return named;
  };
  int named = 0;
  for (int i = 0; i < 200 && named < 2; ++i) {
    named = count_named();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(named, 2);
}

TEST(RenderPool, WithdrawnJobIsNeverAnswered) {
  RenderPool pool(heavy_pdf(), 1, {}, false);
  pool.submit({job(0, 4)});
  std::this_thread::sleep_for(100ms);  // the worker is drawing it now
  pool.submit({job(1)});
  auto r = wait_result(pool);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->request.page, 1u);
  EXPECT_FALSE(r->error);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(pool.poll());
}

TEST(RenderPool, FinishedResultIsKeptWhenTheBatchRepeatsIt) {
  RenderPool pool(pages(2), 1, {}, false);
  pool.submit({job(0)});
  std::this_thread::sleep_for(300ms);
  pool.submit({job(1), job(0)});
  std::multiset<std::uint64_t> seen;
  while (auto r = wait_result(pool, 2s)) seen.insert(r->request.page);
  EXPECT_EQ(seen, (std::multiset<std::uint64_t>{0, 1}));
}

TEST(RenderPool, CrashedPageIsSkippedAndOthersRenderOnAPrivateParse) {
  std::string pdf = make_pdf({PageSpec{}, PageSpec{}});
  pdf = pdfdrell::testing::replace_once(pdf, "/Count 2", "/Count 3");
  RenderPool pool(shared_bytes(pdf), 1, {}, false);
  pool.submit({job(2)});
  auto crashed = wait_result(pool);
  ASSERT_TRUE(crashed && crashed->error);
  EXPECT_TRUE(crashed->error->starts_with("renderer crashed on page 3: ")) << *crashed->error;
  pool.submit({job(1), job(2, 2)});
  std::map<std::uint64_t, RenderResult> answers;
  for (int i = 0; i < 2; ++i) {
    auto r = wait_result(pool);
    ASSERT_TRUE(r);
    answers[r->request.page] = std::move(*r);
  }
  EXPECT_FALSE(answers[1].error);
  EXPECT_EQ(answers[1].width, 200u);
  EXPECT_EQ(answers[2].error, "page 3 was skipped earlier because rendering failed or took too long");
}

TEST(RenderPool, PageOverTheTimeLimitIsSkipped) {
  PoolSettings quick;
  quick.time_limit = 100ms;
  RenderPool pool(heavy_pdf(), 2, {}, false, quick);
  pool.submit({job(0, 4)});
  // First on the shared parse (retried), then on a private parse (failed).
  auto r = wait_result(pool);
  ASSERT_TRUE(r && r->error);
  EXPECT_EQ(*r->error,
            "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely "
            "complex");
  EXPECT_EQ(r->elapsed_ms, 0u);
  // The text job of the same page is another job. (Either answer may come
  // first: the skip needs no parse.)
  pool.submit({job(0, 1, RenderKind::Text), job(0, 4)});
  std::map<RenderKind, std::string> answers;
  for (int i = 0; i < 2; ++i) {
    auto r2 = wait_result(pool);
    ASSERT_TRUE(r2);
    answers[r2->request.kind] = r2->error.value_or("read");
  }
  // The text job runs on its own (or runs over the limit in its own words).
  EXPECT_TRUE(answers[RenderKind::Text] == "read" || answers[RenderKind::Text].starts_with("text extraction for page 1 took longer"))
      << answers[RenderKind::Text];
  EXPECT_EQ(answers[RenderKind::Image],
            "page 1 was skipped earlier because rendering failed or took too long");
}

TEST(RenderPool, EveryWorkerGivenUpFailsWaitingJobs) {
  PoolSettings quick;
  quick.time_limit = 100ms;
  RenderPool pool(heavy_pdf(), 1, {}, false, quick);
  pool.submit({job(0, 4)});
  auto r = wait_result(pool);
  ASSERT_TRUE(r && r->error);
  EXPECT_TRUE(r->error->starts_with("page 1 took longer than 1 s")) << *r->error;
  pool.submit({job(1)});
  auto gone = wait_result(pool);
  ASSERT_TRUE(gone && gone->error);
  EXPECT_EQ(*gone->error,
            "all render workers exceeded their time limits; close and reopen the document to try "
            "again");
}

TEST(RenderPool, DroppedPoolLetsItsWorkersEnd) {
  std::vector<WorkerThread> threads;
  {
    RenderPool pool(pages(40), 2, {}, false);
    std::vector<RenderRequest> batch;
    for (std::uint64_t p = 0; p < 40; ++p) batch.push_back(job(p));
    pool.submit(batch);  // more than fit: workers wait for room
    std::this_thread::sleep_for(200ms);
    threads = take_worker_threads(std::move(pool));
  }
  ASSERT_EQ(threads.size(), 2u);
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (reap_worker_threads(threads) > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(threads.empty());
}

TEST(JobBoard, QueueRanksAndRoomForResults) {
  detail::JobBoard board;
  for (std::uint64_t i = 0; i < 4; ++i) board.pending.emplace(job(i), i);
  board.job_stack = {job(3), job(1)};
  {
    std::lock_guard lock(board.mutex);
    board.requeue_locked(job(2));
    board.requeue_locked(job(0));
    board.requeue_locked(job(0));  // already queued
    board.requeue_locked(job(9));  // not wanted
  }
  std::vector<std::uint64_t> order;
  while (auto r = board.take_job()) order.push_back(r->page);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{0, 1, 2, 3}));

  // A result posted with a cleared flag puts its job back.
  auto cleared = detail::make_flag(false);
  EXPECT_FALSE(board.post_result(detail::failure_result(job(2), "x"), {cleared}));
  EXPECT_TRUE(board.finished.empty());
  EXPECT_EQ(board.job_stack.size(), 1u);

  // With 32 results waiting no job is handed out.
  for (int i = 0; i < 32; ++i) board.finished.push_back({detail::failure_result(job(3), "x"), {}, 1});
  EXPECT_FALSE(board.take_job());
  board.finished.clear();
  EXPECT_TRUE(board.take_job());
}

TEST(JobBoard, ClosedBoardStopsAWorkerWaitingForRoom) {
  detail::JobBoard board;
  board.pending.emplace(job(0), 0);
  for (int i = 0; i < 32; ++i) board.finished.push_back({detail::failure_result(job(5), "x"), {}, 1});
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(board.mutex);
    board.closed = true;
    board.pending.clear();
  });
  EXPECT_TRUE(board.post_result(detail::failure_result(job(0), "late"), {}));
  closer.join();
}

}  // namespace
}  // namespace pdfdrell::render
