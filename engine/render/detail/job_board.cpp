#include "engine/render/detail/job_board.h"

#include <algorithm>

#include "engine/render/page_text.h"

namespace pdfdrell::render::detail {
namespace {

using namespace std::chrono_literals;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool all_set(const std::vector<Flag>& flags) {
  return std::all_of(flags.begin(), flags.end(), [](const Flag& f) { return f->load(); });
}

}  // namespace

std::uint64_t result_cost(const RenderResult& result) {
  std::uint64_t cost = sizeof(RenderResult);
  const std::uint64_t capacity = result.pixels.capacity();
  cost = saturating_add(cost, capacity > UINT64_MAX / 4 ? UINT64_MAX : capacity * 4);
  if (result.error) cost = saturating_add(cost, result.error->capacity());
  if (result.text) cost = saturating_add(cost, result.text->storage_bytes());
  return cost;
}

RenderResult failure_result(const RenderRequest& request, std::string message) {
  RenderResult r;
  r.request = request;
  r.error = std::move(message);
  return r;
}

std::optional<RenderRequest> JobBoard::take_job() {
  std::lock_guard lock(mutex);
  if (closed || finished.size() >= max_finished || finished_bytes >= max_finished_bytes ||
      job_stack.empty())
    return std::nullopt;
  RenderRequest r = job_stack.back();
  job_stack.pop_back();
  in_flight.insert(r);
  return r;
}

bool JobBoard::is_job_wanted(const RenderRequest& request) {
  std::lock_guard lock(mutex);
  if (!closed && pending.contains(request)) return true;
  in_flight.erase(request);
  return false;
}

std::uint64_t JobBoard::rank_locked(const RenderRequest& request) const {
  auto it = pending.find(request);
  return it == pending.end() ? kLeastWanted : it->second;
}

void JobBoard::requeue_locked(const RenderRequest& request) {
  in_flight.erase(request);
  if (closed || !pending.contains(request)) return;
  if (std::find(job_stack.begin(), job_stack.end(), request) != job_stack.end()) return;
  const std::uint64_t rank = rank_locked(request);
  // Ranks descend from the bottom to the top; the job goes below its equals.
  auto at = std::partition_point(job_stack.begin(), job_stack.end(),
                                 [&](const RenderRequest& r) { return rank_locked(r) > rank; });
  job_stack.insert(at, request);
}

bool JobBoard::post_result(RenderResult result, std::vector<Flag> validity) {
  const std::uint64_t cost = result_cost(result);
  const RenderRequest request = result.request;
  std::unique_lock lock(mutex);
  while (!closed && pending.contains(request)) {
    if (!all_set(validity)) {
      requeue_locked(request);
      lock.unlock();
      changed.notify_all();
      return false;
    }
    if (finished.size() < max_finished &&
        (finished.empty() || saturating_add(finished_bytes, cost) <= max_finished_bytes)) {
      in_flight.erase(request);
      finished_bytes = saturating_add(finished_bytes, cost);
      finished.push_back({std::move(result), std::move(validity), cost});
      lock.unlock();
      changed.notify_all();
      return false;
    }
    changed.wait_for(lock, 25ms);
  }
  in_flight.erase(request);
  return closed;
}

void WakeChannel::offer() {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || signalled_) return;
    signalled_ = true;
  }
  cv_.notify_one();
}

bool WakeChannel::wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return signalled_ || closed_; });
  if (closed_) return false;
  signalled_ = false;
  return true;
}

void WakeChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

void PoolShared::invalidate_shared_parse() {
  {
    std::lock_guard lock(parse_mutex);
    shared_parse_valid->store(false);
    const bool was_ready =
        parse_state == SharedParse::Ready || parse_state == SharedParse::DiscardedAfterReady;
    parsed.reset();
    parse_state = was_ready ? SharedParse::DiscardedAfterReady : SharedParse::DiscardedBeforeReady;
  }
  parse_changed.notify_all();
}

bool PoolShared::set_slot_mode(std::size_t index, TimingMode mode) {
  std::lock_guard lock(slots_mutex);
  if (index >= slots.size() || !slots[index].busy) return false;
  WorkerSlot& slot = slots[index];
  if (slot.mode != mode) {
    slot.mode = mode;
    slot.started = std::chrono::steady_clock::now();
  }
  return true;
}

bool PoolShared::is_overrun(const RenderRequest& request) {
  std::lock_guard lock(overrun_mutex);
  return overrun_pages.contains({request.page, request.kind});
}

void PoolShared::mark_overrun(const RenderRequest& request) {
  std::lock_guard lock(overrun_mutex);
  overrun_pages.insert({request.page, request.kind});
}

}  // namespace pdfdrell::render::detail
