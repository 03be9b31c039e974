// The render worker pool of one open document: the latest batch of page jobs
// is drawn on background threads, most wanted first, on one shared parse of
// the document, and the owner polls the results.
//
// At most 32 results or 32 MiB of them wait for the owner; a page that runs
// past the time limit is given up together with its worker, which is
// replaced; a page that timed out or crashed the renderer is not tried again.
// Without worker threads the pool renders inside poll.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/render/options.h"
#include "engine/render/request.h"

namespace pdfdrell::render {

struct PoolSettings {
  // How long one page may run before its worker is given up.
  std::chrono::steady_clock::duration time_limit = std::chrono::seconds(20);
};

// A worker thread that may still be running. Worker threads are never
// joined while they run; `finished` is set when the thread is done.
struct WorkerThread {
  WorkerThread(std::thread t, std::shared_ptr<const std::atomic<bool>> f)
      : thread(std::move(t)), finished(std::move(f)) {}
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&& other) noexcept {
    if (thread.joinable()) thread.detach();
    thread = std::move(other.thread);
    finished = std::move(other.finished);
    return *this;
  }
  // A thread still running is let go, never waited for.
  ~WorkerThread() {
    if (thread.joinable()) thread.detach();
  }

  std::thread thread;
  std::shared_ptr<const std::atomic<bool>> finished;
};

class RenderPool {
 public:
  // workers: the engine's count; 0 still starts one unless inline_mode, in
  // which case every job renders inside poll.
  RenderPool(std::shared_ptr<const ByteVector> bytes, std::size_t workers, RenderOptions options,
             bool inline_mode, PoolSettings settings = {});
  ~RenderPool();
  RenderPool(RenderPool&&) noexcept;
  RenderPool& operator=(RenderPool&&) noexcept;
  // One worker for an editing preview drawn from a changed copy.
  static RenderPool for_preview(const RenderSource& source);

  // The whole list of wanted jobs, most wanted first; replaces the last one.
  void submit(std::vector<RenderRequest> batch);
  // The next finished result, most wanted first; nothing when none is ready.
  std::optional<RenderResult> poll();

  // Starts one more worker; whether a thread was started.
  bool spawn_render_worker();

  bool is_inline() const noexcept;
  // Worker threads still running.
  std::size_t running_workers() const;
  // Takes the worker threads out and drops the pool.
  friend std::vector<WorkerThread> take_worker_threads(RenderPool&& pool);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

std::vector<WorkerThread> take_worker_threads(RenderPool&& pool);
// Releases the threads that have finished, keeping the others in order;
// how many remain.
std::size_t reap_worker_threads(std::vector<WorkerThread>& threads);

// "pdfdrell-render-{index}".
std::string render_worker_name(std::size_t index);

}  // namespace pdfdrell::render
