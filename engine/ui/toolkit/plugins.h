// Plugins: objects the window calls at fixed points of every pass, one per
// type in a context. The input hook sees the pass's input events before the
// toolkit takes them in, the begin-pass hook runs before the application's
// logic and drawing, the end-pass hook gets what the pass produced.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace pdfdrell::ui::toolkit {

class Context;
class FrameInput;

// One node of the window's accessibility description.
struct AccessNode {
  std::uint64_t id = 0;
  std::string role;
  std::string label;
  std::array<float, 4> rect{};  // x, y, width, height in points
  bool enabled = true;
  std::vector<std::uint64_t> children;
};
// The description a pass produced: its nodes, and, when `has_tree` is set,
// the tree's root and focused node.
struct AccessUpdate {
  std::vector<AccessNode> nodes;
  bool has_tree = false;
  std::uint64_t root = 0;
  std::uint64_t focus = 0;
};

// What a pass produced, as the end-pass hooks see it.
struct PassOutput {
  // Passes of the current frame completed with this one.
  std::uint32_t completed_passes = 1;
  // The pass asks for a further pass of the same frame.
  bool wants_another_pass = false;
  std::optional<AccessUpdate> access;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view debug_name() const = 0;
  // Called once, when the plugin joins a context.
  virtual void setup(Context&) {}
  virtual void input_hook(Context&, FrameInput&) {}
  virtual void begin_pass(Context&) {}
  virtual void end_pass(Context&, const PassOutput&) {}
};

// The plugins of one context; shared by the context's copies.
class PluginSet {
 public:
  // Adds the plugin unless one of its type is there; false when it was dropped.
  template <class T>
  bool add(std::shared_ptr<T> plugin) {
    std::lock_guard lock(mutex_);
    const std::type_index type(typeid(T));
    for (const auto& entry : plugins_) {
      if (entry.first == type) return false;
    }
    plugins_.emplace_back(type, std::move(plugin));
    return true;
  }
  template <class T>
  std::shared_ptr<T> find() const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : plugins_) {
      if (entry.first == std::type_index(typeid(T))) return std::static_pointer_cast<T>(entry.second);
    }
    return nullptr;
  }
  // A copy of the list, so that hooks run without the lock.
  std::vector<std::shared_ptr<Plugin>> all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Plugin>> list;
    for (const auto& entry : plugins_) list.push_back(entry.second);
    return list;
  }

 private:
  mutable std::mutex mutex_;  // guards plugins_
  std::vector<std::pair<std::type_index, std::shared_ptr<Plugin>>> plugins_;
};

// Adds a plugin to the context, running its set-up when it was not there
// yet; the plugin of that type the context then holds.
template <class T>
std::shared_ptr<T> install_plugin(Context& context, std::shared_ptr<T> plugin);

}  // namespace pdfdrell::ui::toolkit
