#include "engine/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/engine/step_guard.h"

namespace pdfdrell::engine {

std::size_t render_worker_count(unsigned processors) {
  if (processors == 0) return 3;
  if (processors == 1) return 1;
  return std::min(processors, 8u) - 1;
}

EngineTime system_time() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  if (seconds >= 0) return {true, static_cast<std::uint64_t>(seconds)};
  return {false, static_cast<std::uint64_t>(-(seconds + 1)) + 1};
}

Engine::Engine() : trust_list_(std::make_shared<const TrustList>()) {}
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;
Engine::~Engine() = default;

Session* Engine::find(std::uint64_t id) noexcept {
  for (auto& s : sessions_) {
    if (s->id() == id) return s.get();
  }
  return nullptr;
}

const Session* Engine::find(std::uint64_t id) const noexcept {
  return const_cast<Engine*>(this)->find(id);
}

std::uint64_t Engine::add_session(Session session) {
  session.id_ = ++next_id_;
  // The signing component re-validates once it reads these; until then the
  // session simply shares the engine's.
  if (session.trust_list_ != trust_list_) session.trust_list_ = trust_list_;
  if (session.validation_settings_ != validation_settings_)
    session.validation_settings_ = validation_settings_;
  sessions_.push_back(std::make_unique<Session>(std::move(session)));
  refresh_fields(*sessions_.back());
  return next_id_;
}

void Engine::set_page_services(std::shared_ptr<PageEditServices> services) {
  page_services_ = std::move(services);
  for (auto& s : sessions_) s->set_page_services(page_services_);
}

bool Engine::close(std::uint64_t id) {
  auto it = std::find_if(sessions_.begin(), sessions_.end(),
                         [&](const auto& s) { return s->id() == id; });
  if (it == sessions_.end()) return false;
  sessions_.erase(it);
  return true;
}

void Engine::set_javascript_off(bool off) {
  if (off == javascript_off_) return;
  javascript_off_ = off;
  if (off) {
    for (auto& s : sessions_) s->detach_script_state();
  }
}

SessionOpenContext Engine::open_context() const {
  SessionOpenContext c;
  if (clock_) {
    c.after_epoch = true;
    c.seconds = clock_();
  } else {
    const EngineTime now = system_time();
    c.after_epoch = now.after_epoch;
    c.seconds = now.seconds;
  }
  c.trust_list = trust_list_;
  c.validation_settings = validation_settings_;
  c.script_time_factor = script_time_factor_.value_or(1);
  c.scripts_off = javascript_off_;
  c.runtime_highlight = runtime_highlight_;
  c.render_workers = render_worker_count(std::thread::hardware_concurrency());
  c.inline_rendering = inline_rendering_;
  c.steps = open_steps_;
  c.page_services = page_services_;
  return c;
}

Expected<std::uint64_t, OpenError> Engine::open_bytes(std::string display_name,
                                                      std::optional<std::string> path,
                                                      std::shared_ptr<const ByteVector> bytes,
                                                      std::optional<std::string_view> password) {
  std::optional<Expected<Session, OpenError>> opened;
  {
    const SessionOpenContext context = open_context();
    auto guarded = run_guarded([&] {
      return Session::open(context, std::move(display_name), std::move(path), std::move(bytes),
                           password);
    });
    if (!guarded.ok()) return make_unexpected(OpenError::crashed(guarded.message()));
    opened.emplace(std::move(guarded.value()));
  }
  if (!*opened) return make_unexpected(opened->error());
  return add_session(std::move(**opened));
}

}  // namespace pdfdrell::engine
