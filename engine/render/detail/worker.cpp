// The body of one render worker thread: take the most wanted job, make sure
// a parse is at hand (the pool's shared one, or a private one once the
// shared parse was retired), draw, and hand the answer back, keeping the slot
// that lets the pool's poll time the job.
#include <pthread.h>

#include "engine/render/detail/job_board.h"
#include "engine/render/geometry.h"
#include "engine/render/pool.h"
#include "engine/render/render_document.h"

namespace pdfdrell::render::detail {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct HeldParse {
  bool held = false;
  bool shared = false;
  SharedRender parse;  // null: the parse failed
};

class Worker {
 public:
  explicit Worker(WorkerArgs args)
      : a_(std::move(args)), settings_(build_interpreter_settings(a_.options)) {}

  void run();

 private:
  enum class Next { Continue, End };

  Next run_one();
  // Empties the worker's slot; false when it was already empty (the poll took
  // the job away and started a replacement).
  bool empty_slot();
  void fill_slot(const RenderRequest& request, const std::stop_source& stop, const Flag& valid,
                 TimingMode mode);
  bool give_up_requested(const std::stop_source& stop) const {
    return stop.stop_requested() || a_.abandoned->load();
  }
  void obtain_parse(const std::stop_source& stop);

  WorkerArgs a_;
  InterpreterSettings settings_;
  std::shared_ptr<WarningsCollector> collector_ = std::make_shared<WarningsCollector>();
  HeldParse held_;
};

bool Worker::empty_slot() {
  std::lock_guard lock(a_.shared->slots_mutex);
  WorkerSlot& slot = a_.shared->slots[a_.index];
  if (!slot.busy) return false;
  slot = WorkerSlot{};
  return true;
}

void Worker::fill_slot(const RenderRequest& request, const std::stop_source& stop,
                       const Flag& valid, TimingMode mode) {
  std::lock_guard lock(a_.shared->slots_mutex);
  WorkerSlot& slot = a_.shared->slots[a_.index];
  slot.busy = true;
  slot.request = request;
  slot.started = Clock::now();
  slot.stop = stop;
  slot.valid = valid;
  slot.mode = mode;
}

void Worker::obtain_parse(const std::stop_source& stop) {
  PoolShared& shared = *a_.shared;
  std::unique_lock lock(shared.parse_mutex);
  while (!give_up_requested(stop)) {
    switch (shared.parse_state) {
      case SharedParse::Empty: {
        shared.parse_state = SharedParse::Parsing;
        lock.unlock();
        std::optional<ParsedRender> parsed = parse_for_rendering(a_.bytes, a_.options);
        SharedRender made = parsed ? std::make_shared<const ParsedRender>(std::move(*parsed)) : nullptr;
        lock.lock();
        if (shared.parse_state == SharedParse::Parsing) {
          shared.parse_state = SharedParse::Ready;
          shared.parsed = made;
          held_ = {true, true, std::move(made)};
        } else {
          made.reset();  // retired while parsing: go on without one
        }
        lock.unlock();
        shared.parse_changed.notify_all();
        return;
      }
      case SharedParse::Parsing:
        shared.parse_changed.wait_for(lock, 50ms);
        break;
      case SharedParse::Ready:
        held_ = {true, true, shared.parsed};
        return;
      case SharedParse::DiscardedAfterReady: {
        lock.unlock();
        shared.set_slot_mode(a_.index, TimingMode::Untimed);
        std::optional<ParsedRender> parsed = parse_for_rendering(a_.bytes, a_.options);
        if (parsed) held_ = {true, false, std::make_shared<const ParsedRender>(std::move(*parsed))};
        return;
      }
      case SharedParse::DiscardedBeforeReady:
        return;
    }
  }
}

Worker::Next Worker::run_one() {
  PoolShared& shared = *a_.shared;
  JobBoard& board = *a_.board;
  if (held_.held && held_.shared && !shared.shared_parse_valid->load()) held_ = {};

  std::optional<RenderRequest> taken = board.take_job();
  if (!taken) return a_.wake->wait() ? Next::Continue : Next::End;
  const RenderRequest request = *taken;
  if (!board.is_job_wanted(request)) return Next::Continue;

  std::stop_source stop;
  Flag valid = make_flag(true);
  if (shared.is_overrun(request)) {
    RenderResult skipped = failure_result(
        request, "page " + std::to_string(request.page + 1) +
                     " was skipped earlier because rendering failed or took too long");
    return board.post_result(std::move(skipped), {}) ? Next::End : Next::Continue;
  }

  const TimingMode mode = !held_.held     ? TimingMode::Untimed
                          : held_.shared ? TimingMode::RetryOnTimeout
                                         : TimingMode::FailOnTimeout;
  fill_slot(request, stop, valid, mode);
  if (!board.is_job_wanted(request)) {
    empty_slot();
    return Next::Continue;
  }

  if (!held_.held) {
    obtain_parse(stop);
    if (give_up_requested(stop)) {
      if (!empty_slot()) return Next::End;
      {
        std::lock_guard lock(board.mutex);
        board.requeue_locked(request);
      }
      board.changed.notify_all();
      held_ = {};
      return Next::Continue;
    }
    const bool on_shared = held_.held && held_.shared;
    if (!shared.set_slot_mode(a_.index, on_shared ? TimingMode::RetryOnTimeout
                                                  : TimingMode::FailOnTimeout))
      return Next::End;
    if (!board.is_job_wanted(request)) {
      empty_slot();
      return Next::Continue;
    }
  }

  if (held_.held && held_.shared && !shared.shared_parse_valid->load()) {
    empty_slot();
    board.post_result(failure_result(request, "the shared parser was retired"),
                      {valid, shared.shared_parse_valid});
    return Next::Continue;
  }

  const auto start = Clock::now();
  collector_->take();
  PageJobOutcome outcome;
  try {
    if (held_.held && held_.parse) {
      const RenderContext context = make_render_context(settings_, collector_);
      outcome = render_page_job(*held_.parse, context, a_.options, request, stop.get_token());
    } else {
      outcome = PageJobOutcome::failure(std::string(kNotParsed));
    }
  } catch (...) {
    outcome = PageJobOutcome::failure("renderer crashed on page " +
                                          std::to_string(request.page + 1) + ": " +
                                          crash_message(std::current_exception()),
                                      true);
  }
  const bool crashed = outcome.crashed;
  const bool on_shared = held_.held && held_.shared && held_.parse;
  RenderResult result = make_render_result(request, std::move(outcome), start, collector_->take());

  if (!empty_slot()) return Next::End;
  bool must_stop;
  if (crashed) {
    shared.invalidate_shared_parse();
    shared.mark_overrun(request);
    held_ = {};  // the crash may have damaged the parse
    must_stop = board.post_result(std::move(result), {valid});
  } else if (on_shared) {
    must_stop = board.post_result(std::move(result), {valid, shared.shared_parse_valid});
  } else {
    must_stop = board.post_result(std::move(result), {valid});
  }
  return must_stop ? Next::End : Next::Continue;
}

void Worker::run() {
  while (run_one() == Next::Continue) {
  }
}

}  // namespace

void run_render_worker(WorkerArgs args) noexcept {
  // Linux keeps 15 bytes of a thread's name: the index may be cut off there.
  const std::string name = render_worker_name(args.index).substr(0, 15);
  pthread_setname_np(pthread_self(), name.c_str());
  std::shared_ptr<std::atomic<bool>> finished = args.finished;
  try {
    Worker worker(std::move(args));
    worker.run();
  } catch (...) {
    // A fault outside any job (out of memory in the bookkeeping) ends this
    // worker; the pool's time-out scan and replacements carry on without it.
  }
  finished->store(true);
}

}  // namespace pdfdrell::render::detail
