#include "engine/render/pool.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>
#include <unordered_set>

#include "engine/render/detail/job_board.h"
#include "engine/render/detail/log.h"
#include "engine/render/render_document.h"

namespace pdfdrell::render {

using detail::Flag;
using detail::JobBoard;
using detail::PoolShared;
using detail::TimingMode;
using detail::WorkerSlot;
using Clock = std::chrono::steady_clock;

struct RenderPool::Impl {
  RenderOptions options;
  std::mutex inline_mutex;  // guards inline_document: one user at a time
  std::optional<RenderDocument> inline_document;
  Clock::duration time_limit;
  std::shared_ptr<PoolShared> shared;
  std::shared_ptr<JobBoard> board;
  std::shared_ptr<const ByteVector> bytes;

  std::mutex wake_mutex;  // guards wake_senders
  std::vector<std::shared_ptr<detail::WakeChannel>> wake_senders;
  mutable std::mutex threads_mutex;  // guards worker_threads
  std::vector<WorkerThread> worker_threads;
  std::mutex respawn_mutex;  // guards respawn_budget
  std::size_t respawn_budget = 0;
  std::mutex abandoned_count_mutex;  // guards abandoned_workers
  std::size_t abandoned_workers = 0;

  bool spawn();
  void wake_all();
  std::optional<RenderResult> poll_inline();
  std::optional<RenderResult> poll_workers();
  void shut_down();
};

namespace {

constexpr std::string_view kLogTarget = "pdfdrell_render::raster::pool";

std::string time_out_message(const RenderRequest& request, Clock::duration limit) {
  const double seconds = std::chrono::duration<double>(limit).count();
  const long long shown = std::max<long long>(1, std::llround(seconds));
  return std::string(request.kind == RenderKind::Text ? "text extraction for page" : "page") + " " +
         std::to_string(request.page + 1) + " took longer than " + std::to_string(shown) +
         " s and was skipped; the page may be damaged or extremely complex";
}

bool all_set(const std::vector<Flag>& flags) {
  return std::all_of(flags.begin(), flags.end(), [](const Flag& f) { return f->load(); });
}

}  // namespace

std::string render_worker_name(std::size_t index) {
  return "pdfdrell-render-" + std::to_string(index);
}

bool RenderPool::Impl::spawn() {
  std::size_t index;
  Flag abandoned = detail::make_flag(false);
  {
    std::lock_guard slots(shared->slots_mutex);
    index = shared->slots.size();
    shared->slots.emplace_back();
    std::lock_guard flags(shared->abandoned_mutex);
    shared->abandoned_flags.push_back(abandoned);
  }
  auto wake = std::make_shared<detail::WakeChannel>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  detail::WorkerArgs args{index, bytes, options, shared, board, wake, abandoned, finished};
  try {
    std::thread thread(detail::run_render_worker, std::move(args));
    {
      std::lock_guard lock(wake_mutex);
      wake_senders.push_back(std::move(wake));
    }
    std::lock_guard lock(threads_mutex);
    worker_threads.push_back({std::move(thread), std::move(finished)});
    return true;
  } catch (const std::exception& e) {
    detail::log_error(kLogTarget, "could not spawn render worker " + std::to_string(index) + ": " +
                                      e.what());
    return false;
  }
}

void RenderPool::Impl::wake_all() {
  std::lock_guard lock(wake_mutex);
  for (const auto& channel : wake_senders) channel->offer();
}

std::optional<RenderResult> RenderPool::Impl::poll_inline() {
  std::optional<RenderRequest> job = board->take_job();
  if (!job) return std::nullopt;
  RenderResult result;
  {
    std::lock_guard lock(inline_mutex);
    result = inline_document->render_page(*job);
  }
  std::lock_guard lock(board->mutex);
  board->in_flight.erase(*job);
  return result;
}

std::optional<RenderResult> RenderPool::Impl::poll_workers() {
  // 1-2: give up on jobs past the time limit, with their workers.
  struct Overrun {
    RenderRequest request;
    TimingMode mode;
  };
  std::vector<Overrun> overruns;
  {
    std::lock_guard slots(shared->slots_mutex);
    std::lock_guard flags(shared->abandoned_mutex);
    const auto now = Clock::now();
    for (std::size_t i = 0; i < shared->slots.size(); ++i) {
      WorkerSlot& slot = shared->slots[i];
      if (!slot.busy || slot.mode == TimingMode::Untimed) continue;
      const auto elapsed = now > slot.started ? now - slot.started : Clock::duration::zero();
      if (elapsed <= time_limit) continue;
      overruns.push_back({slot.request, slot.mode});
      slot.stop.request_stop();
      slot.valid->store(false);
      shared->abandoned_flags[i]->store(true);
      slot = WorkerSlot{};
    }
  }
  if (!overruns.empty()) {
    std::lock_guard lock(abandoned_count_mutex);
    abandoned_workers += overruns.size();
  }
  // 3: retry on a private parse, or answer the time-out.
  for (const Overrun& o : overruns) {
    shared->invalidate_shared_parse();
    if (o.mode == TimingMode::RetryOnTimeout) {
      {
        std::lock_guard lock(board->mutex);
        board->requeue_locked(o.request);
      }
      board->changed.notify_all();
    } else {
      shared->mark_overrun(o.request);
      RenderResult failure = detail::failure_result(o.request, time_out_message(o.request, time_limit));
      const std::uint64_t cost = detail::result_cost(failure);
      {
        std::lock_guard lock(board->mutex);
        board->in_flight.erase(o.request);
        if (!board->closed && board->pending.contains(o.request)) {
          while (!board->finished.empty() &&
                 (board->finished.size() >= board->max_finished ||
                  board->finished_bytes + cost > board->max_finished_bytes)) {
            detail::FinishedJob oldest = std::move(board->finished.front());
            board->finished.pop_front();
            board->finished_bytes -= std::min(board->finished_bytes, oldest.cost);
            board->requeue_locked(oldest.result.request);
          }
          board->finished.push_back({std::move(failure), {}, cost});
          board->finished_bytes += cost;
        }
      }
      board->changed.notify_all();
    }
    std::lock_guard lock(respawn_mutex);
    if (respawn_budget > 0 && spawn()) --respawn_budget;
  }

  // 4-5: the most wanted finished result whose flags still hold.
  std::optional<RenderResult> answer;
  {
    std::lock_guard lock(board->mutex);
    while (!answer && !board->finished.empty()) {
      auto best = board->finished.begin();
      std::uint64_t best_rank = board->rank_locked(best->result.request);
      for (auto it = std::next(best); it != board->finished.end(); ++it) {
        const std::uint64_t rank = board->rank_locked(it->result.request);
        if (rank < best_rank) {
          best = it;
          best_rank = rank;
        }
      }
      detail::FinishedJob entry = std::move(*best);
      board->finished.erase(best);
      board->finished_bytes -= std::min(board->finished_bytes, entry.cost);
      const bool pending = board->pending.contains(entry.result.request);
      if (pending && all_set(entry.validity)) {
        answer = std::move(entry.result);
      } else if (pending) {
        board->requeue_locked(entry.result.request);
      }
    }
  }
  board->changed.notify_all();
  wake_all();
  if (answer) return answer;

  // 7: every worker ever started was given up on.
  std::size_t started;
  {
    std::lock_guard lock(threads_mutex);
    started = worker_threads.size();
  }
  std::size_t abandoned;
  {
    std::lock_guard lock(abandoned_count_mutex);
    abandoned = abandoned_workers;
  }
  if (started > 0 && abandoned >= started) {
    if (std::optional<RenderRequest> job = board->take_job()) {
      {
        std::lock_guard lock(board->mutex);
        board->in_flight.erase(*job);
      }
      return detail::failure_result(
          *job, "all render workers exceeded their time limits; close and reopen the document to "
                "try again");
    }
  }
  return std::nullopt;
}

void RenderPool::Impl::shut_down() {
  {
    std::lock_guard slots(shared->slots_mutex);
    for (WorkerSlot& slot : shared->slots) {
      if (!slot.busy) continue;
      slot.stop.request_stop();
      slot.valid->store(false);
    }
    std::lock_guard flags(shared->abandoned_mutex);
    for (const Flag& f : shared->abandoned_flags) f->store(true);
  }
  shared.reset();
  {
    std::lock_guard lock(wake_mutex);
    for (const auto& channel : wake_senders) channel->close();
    wake_senders.clear();
  }
  {
    std::lock_guard lock(board->mutex);
    board->closed = true;
    board->job_stack.clear();
    board->pending.clear();
    board->finished.clear();
    board->finished_bytes = 0;
  }
  board->changed.notify_all();
  // Workers are never joined: each ends when it next sees the closed channel,
  // the closed board or its emptied slot.
  std::lock_guard lock(threads_mutex);
  for (WorkerThread& t : worker_threads) {
    if (t.thread.joinable()) t.thread.detach();
  }
}

RenderPool::RenderPool(std::shared_ptr<const ByteVector> bytes, std::size_t workers,
                       RenderOptions options, bool inline_mode, PoolSettings settings)
    : impl_(std::make_unique<Impl>()) {
  Impl& p = *impl_;
  const std::size_t count = inline_mode ? 0 : std::max<std::size_t>(workers, 1);
  p.options = std::move(options);
  p.time_limit = settings.time_limit;
  p.board = std::make_shared<JobBoard>();
  p.shared = std::make_shared<PoolShared>();
  p.shared->board = p.board;
  p.bytes = std::move(bytes);
  p.respawn_budget = count;
  for (std::size_t i = 0; i < count; ++i) p.spawn();
  bool none;
  {
    std::lock_guard lock(p.threads_mutex);
    none = p.worker_threads.empty();
  }
  if (none) p.inline_document.emplace(RenderDocument::open(p.bytes, p.options));
}

RenderPool::~RenderPool() {
  if (impl_) impl_->shut_down();
}

RenderPool::RenderPool(RenderPool&&) noexcept = default;

RenderPool RenderPool::for_preview(const RenderSource& source) {
  return RenderPool(source.bytes, 1, source.options, false);
}

RenderPool& RenderPool::operator=(RenderPool&& other) noexcept {
  if (this != &other) {
    if (impl_) impl_->shut_down();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

void RenderPool::submit(std::vector<RenderRequest> batch) {
  Impl& p = *impl_;
  JobBoard& board = *p.board;
  std::unordered_set<RenderRequest, RenderRequestHash> cancelled;
  {
    std::lock_guard lock(board.mutex);
    if (!board.closed) {
      std::unordered_set<RenderRequest, RenderRequestHash> seen;
      std::vector<RenderRequest> unique;
      for (RenderRequest& r : batch) {
        if (seen.insert(r).second) unique.push_back(std::move(r));
      }
      std::unordered_set<RenderRequest, RenderRequestHash> kept;
      std::deque<detail::FinishedJob> finished;
      std::uint64_t bytes = 0;
      for (detail::FinishedJob& f : board.finished) {
        if (seen.contains(f.result.request) && all_set(f.validity)) {
          kept.insert(f.result.request);
          bytes += f.cost;
          finished.push_back(std::move(f));
        }
      }
      board.finished = std::move(finished);
      board.finished_bytes = bytes;
      for (const RenderRequest& r : board.in_flight) {
        if (!seen.contains(r)) cancelled.insert(r);
      }
      board.pending.clear();
      for (std::size_t i = 0; i < unique.size(); ++i) board.pending.emplace(unique[i], i);
      board.job_stack.clear();
      for (auto it = unique.rbegin(); it != unique.rend(); ++it) {
        if (!board.in_flight.contains(*it) && !kept.contains(*it)) board.job_stack.push_back(*it);
      }
    }
  }
  board.changed.notify_all();
  if (!cancelled.empty()) {
    std::lock_guard slots(p.shared->slots_mutex);
    for (WorkerSlot& slot : p.shared->slots) {
      if (slot.busy && cancelled.contains(slot.request)) {
        slot.stop.request_stop();
        slot.valid->store(false);
      }
    }
  }
  p.wake_all();
}

std::optional<RenderResult> RenderPool::poll() {
  return impl_->inline_document ? impl_->poll_inline() : impl_->poll_workers();
}

bool RenderPool::spawn_render_worker() { return impl_->spawn(); }

bool RenderPool::is_inline() const noexcept { return impl_->inline_document.has_value(); }

std::size_t RenderPool::running_workers() const {
  std::lock_guard lock(impl_->threads_mutex);
  return static_cast<std::size_t>(
      std::count_if(impl_->worker_threads.begin(), impl_->worker_threads.end(),
                    [](const WorkerThread& t) { return !t.finished->load(); }));
}

std::vector<WorkerThread> take_worker_threads(RenderPool&& pool) {
  RenderPool dropped(std::move(pool));
  std::vector<WorkerThread> threads;
  {
    std::lock_guard lock(dropped.impl_->threads_mutex);
    threads = std::move(dropped.impl_->worker_threads);
    dropped.impl_->worker_threads.clear();
  }
  return threads;  // the pool is dropped here; the threads are the caller's now
}

std::size_t reap_worker_threads(std::vector<WorkerThread>& threads) {
  std::vector<WorkerThread> kept;
  for (WorkerThread& t : threads) {
    if (t.finished->load()) {
      if (t.thread.joinable()) t.thread.join();
    } else {
      kept.push_back(std::move(t));
    }
  }
  threads = std::move(kept);
  return threads.size();
}

}  // namespace pdfdrell::render
