// The bookkeeping the render pool shares with its workers: the queue of
// wanted jobs, the finished results waiting for the owner, the slots that
// show what each worker does, and the shared parse.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/render/page_job.h"
#include "engine/render/request.h"

namespace pdfdrell::render::detail {

using Flag = std::shared_ptr<std::atomic<bool>>;
inline Flag make_flag(bool value) { return std::make_shared<std::atomic<bool>>(value); }

struct FinishedJob {
  RenderResult result;
  std::vector<Flag> validity;
  std::uint64_t cost = 0;
};

// What a finished result holds in memory, pixels at 4 bytes each.
std::uint64_t result_cost(const RenderResult& result);

inline constexpr std::uint64_t kLeastWanted = UINT64_MAX;

struct JobBoard {
  std::mutex mutex;  // guards every field but `changed`
  std::condition_variable changed;
  std::vector<RenderRequest> job_stack;  // most wanted at the back
  std::deque<FinishedJob> finished;
  std::unordered_map<RenderRequest, std::uint64_t, RenderRequestHash> pending;  // rank
  std::unordered_set<RenderRequest, RenderRequestHash> in_flight;
  std::uint64_t finished_bytes = 0;
  bool closed = false;
  std::uint64_t max_finished_bytes = 33554432;
  std::size_t max_finished = 32;

  std::optional<RenderRequest> take_job();
  bool is_job_wanted(const RenderRequest& request);
  // With the lock held; the caller notifies `changed` afterwards.
  void requeue_locked(const RenderRequest& request);
  std::uint64_t rank_locked(const RenderRequest& request) const;
  // Hands a result in; true when the worker must stop (the pool is gone).
  bool post_result(RenderResult result, std::vector<Flag> validity);
};

enum class TimingMode : std::uint8_t { Untimed, RetryOnTimeout, FailOnTimeout };

struct WorkerSlot {
  bool busy = false;
  RenderRequest request;
  std::chrono::steady_clock::time_point started;
  std::stop_source stop{std::nostopstate};
  Flag valid;
  TimingMode mode = TimingMode::Untimed;
};

enum class SharedParse : std::uint8_t {
  Empty,
  Parsing,
  Ready,
  DiscardedAfterReady,
  DiscardedBeforeReady,
};

using SharedRender = std::shared_ptr<const ParsedRender>;

// A single-slot wake-up signal carrying no data.
class WakeChannel {
 public:
  // Without blocking; a pending wake-up or a closed channel swallows it.
  void offer();
  // Blocks until a wake-up comes (true) or the channel closes (false).
  bool wait();
  void close();

 private:
  std::mutex mutex_;  // guards the two flags
  std::condition_variable cv_;
  bool signalled_ = false;
  bool closed_ = false;
};

struct PoolShared {
  std::shared_ptr<JobBoard> board;
  Flag shared_parse_valid = make_flag(true);

  std::mutex parse_mutex;  // guards parse_state and parsed
  std::condition_variable parse_changed;
  SharedParse parse_state = SharedParse::Empty;
  SharedRender parsed;  // Ready: the parse, or null when parsing failed

  std::mutex slots_mutex;  // guards slots
  std::vector<WorkerSlot> slots;

  std::mutex overrun_mutex;  // guards overrun_pages
  std::set<std::pair<std::uint64_t, RenderKind>> overrun_pages;

  std::mutex abandoned_mutex;  // guards abandoned_flags
  std::vector<Flag> abandoned_flags;

  void invalidate_shared_parse();
  bool set_slot_mode(std::size_t index, TimingMode mode);
  bool is_overrun(const RenderRequest& request);
  void mark_overrun(const RenderRequest& request);
};

// A result that never ran the interpreter.
RenderResult failure_result(const RenderRequest& request, std::string message);

struct WorkerArgs {
  std::size_t index = 0;
  std::shared_ptr<const ByteVector> bytes;
  RenderOptions options;
  std::shared_ptr<PoolShared> shared;
  std::shared_ptr<JobBoard> board;
  std::shared_ptr<WakeChannel> wake;
  Flag abandoned;
  std::shared_ptr<std::atomic<bool>> finished;
};

void run_render_worker(WorkerArgs args) noexcept;

}  // namespace pdfdrell::render::detail
