// How a session draws its document: which optional-content groups are
// shown and whether comments are drawn. Every change restarts the render
// pool and raises the generation, so that pages drawn before are dropped.
#include <algorithm>
#include <vector>

#include "engine/engine/engine.h"

namespace pdfdrell::engine {

namespace {

// The hidden groups the render options carry once the session overrides the
// document's own configuration.
std::vector<cos::ObjectId> hidden_groups(const std::vector<LayerEntry>& layers) {
  std::vector<cos::ObjectId> hidden;
  for (const LayerEntry& layer : layers) {
    if (!layer.shown) hidden.push_back(layer.id);
  }
  return hidden;
}

}  // namespace

void Engine::redraw_layers(Session& s) {
  s.render_options_.hidden_layers = hidden_groups(s.layers_);
  s.restart_render_pool();
  ++s.generation_;
}

bool Engine::set_layer_states(std::uint64_t id,
                              std::span<const std::pair<render::OcgMode, cos::ObjectId>> changes,
                              bool preserve_radio_groups) {
  Session* s = find(id);
  if (!s) return false;
  const std::vector<LayerEntry> before = s->layers_;
  auto set_shown = [&](LayerEntry& layer, bool shown) {
    if (shown && preserve_radio_groups) {
      for (const auto& group : s->radio_groups_) {
        if (std::find(group.begin(), group.end(), layer.id) == group.end()) continue;
        for (LayerEntry& other : s->layers_) {
          if (other.id != layer.id && std::find(group.begin(), group.end(), other.id) != group.end())
            other.shown = false;
        }
      }
    }
    layer.shown = shown;
  };
  for (const auto& [mode, group] : changes) {
    auto it = std::find_if(s->layers_.begin(), s->layers_.end(),
                           [&](const LayerEntry& l) { return l.id == group; });
    if (it == s->layers_.end()) continue;
    switch (mode) {
      case render::OcgMode::On: set_shown(*it, true); break;
      case render::OcgMode::Off: set_shown(*it, false); break;
      case render::OcgMode::Toggle: set_shown(*it, !it->shown); break;
    }
  }
  if (s->layers_ == before) return false;
  redraw_layers(*s);
  return true;
}

bool Engine::set_layer_visible(std::uint64_t id, std::size_t layer, bool visible) {
  Session* s = find(id);
  if (!s || layer >= s->layers_.size() || s->layers_[layer].shown == visible) return false;
  s->layers_[layer].shown = visible;
  redraw_layers(*s);
  return true;
}

bool Engine::set_comments_hidden(std::uint64_t id, bool hidden) {
  Session* s = find(id);
  if (!s || s->comments_hidden_ == hidden) return false;
  s->comments_hidden_ = hidden;
  s->render_options_.hide_comments = hidden;
  s->restart_render_pool();
  ++s->generation_;
  return true;
}

}  // namespace pdfdrell::engine
