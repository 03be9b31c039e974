// What the control channel's connection threads may know of the window: a
// small state shared with a plugin that fills it after every pass (the
// accessibility description and a frame counter), and the two listings of
// the open tabs made for outside readers (the control channel's state answer
// and the Window menu).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

class AppState;

// Shared by the plugin and the control channel's host; every member under `mutex`.
struct ControlState {
  std::mutex mutex;
  std::map<std::uint64_t, toolkit::AccessNode> nodes;
  bool tree_present = false;
  std::uint64_t root = 0;
  std::uint64_t focus = 0;
  bool snapshot_taken = false;
  std::uint64_t frames = 0;
  // Set by the host; every end-of-pass clears it.
  std::uint8_t pass_flag = 0;
  // What the host hands the window: requests and input to inject.
  std::vector<nlohmann::json> requests;
  std::vector<toolkit::InputEvent> injected_input;
};

// The passes a frame may take before it ends.
inline constexpr std::uint32_t kPassesPerFrame = 2;

class ControlPlugin final : public toolkit::Plugin {
 public:
  explicit ControlPlugin(std::shared_ptr<ControlState> state) : state_(std::move(state)) {}
  std::string_view debug_name() const override { return "pdfdrell-control"; }
  void end_pass(toolkit::Context& context, const toolkit::PassOutput& output) override;
  const std::shared_ptr<ControlState>& state() const { return state_; }

 private:
  std::shared_ptr<ControlState> state_;
};

// A fresh shared state and its plugin; a plugin already in the context stays,
// and the new state is then not the one filled.
std::shared_ptr<ControlState> install_control_plugin(toolkit::Context& context);

// One JSON object per open tab whose document is open, in tab order:
// "tab", "doc", "name", "path", "pages", "dirty", "active".
std::vector<nlohmann::ordered_json> control_tab_entries(const AppState& app);

struct WindowMenuEntry {
  std::string command;  // "window.document"
  nlohmann::json arguments;
  std::string label;
  bool checked = false;
  friend bool operator==(const WindowMenuEntry&, const WindowMenuEntry&) = default;
};
// One entry per tab with a title, in tab order.
std::vector<WindowMenuEntry> window_menu_document_entries(const AppState& app);

}  // namespace pdfdrell::ui::app
