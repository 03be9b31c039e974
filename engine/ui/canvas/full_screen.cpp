#include "engine/ui/canvas/full_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

bool drawn_or_failed(const PageImageCache& cache, std::uint64_t page) {
  return cache.pages.contains(page) || cache.failed_pages.contains(page);
}

std::chrono::steady_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(s, 0.0)));
}

constexpr std::string_view kStyles[] = {"Split", "Blinds", "Box", "Wipe", "Dissolve", "Glitter",
                                        "R", "Fly", "Push", "Cover", "Uncover", "Fade"};

bool all_drawn_or_failed(const panes::DocTab& tab, std::uint64_t page) {
  bool ready = drawn_or_failed(tab.image_cache, page);
  for (const PlacedPage& placed : tab.page_placements) ready = ready && drawn_or_failed(tab.image_cache, placed.page);
  return ready;
}

const PageTransitionEntry* entry_for(std::span<const PageTransitionEntry> entries, std::uint64_t page) {
  for (const PageTransitionEntry& entry : entries) {
    if (entry.page == page) return &entry;
  }
  return nullptr;
}

std::optional<SurfaceRect> placed_rect(const panes::DocTab& tab, std::uint64_t page) {
  for (const PlacedPage& placed : tab.page_placements) {
    if (placed.page == page) return placed.placement.rect;
  }
  return std::nullopt;
}

SurfaceRect bounding(SurfaceRect a, SurfaceRect b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Where the outgoing image goes: the incoming page's place when the shapes
// agree, else its own shape fitted and centred in the room of both.
SurfaceRect outgoing_rect(const FullScreenFrame& frame, std::uint64_t page, SurfaceRect incoming) {
  std::array<float, 2> size{incoming.width(), incoming.height()};
  if (page < frame.page_sizes.size()) size = frame.page_sizes[page];
  const double w = std::max(size[0], 1.0f), h = std::max(size[1], 1.0f);
  const double in_ratio = std::max(incoming.width(), 1.0f) / static_cast<double>(std::max(incoming.height(), 1.0f));
  if (std::abs(w / h - in_ratio) < 0.01) return incoming;
  const SurfaceRect room = frame.viewport.empty() ? incoming : bounding(incoming, frame.viewport);
  const double scale = std::min(room.width() / w, room.height() / h);
  const float fw = static_cast<float>(w * scale), fh = static_cast<float>(h * scale);
  const float cx = (room.x0 + room.x1) / 2, cy = (room.y0 + room.y1) / 2;
  return {cx - fw / 2, cy - fh / 2, cx + fw / 2, cy + fh / 2};
}

SurfaceRect lerp_rect(SurfaceRect r, float dx, float dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

// The part [a, b] (fractions) of a rectangle along one axis.
SurfaceRect part(SurfaceRect r, bool vertical, float a, float b) {
  if (vertical) return {r.x0, r.y0 + r.height() * a, r.x1, r.y0 + r.height() * b};
  return {r.x0 + r.width() * a, r.y0, r.x0 + r.width() * b, r.y1};
}
SurfaceRect part_of_unit(bool vertical, float a, float b) { return part({0, 0, 1, 1}, vertical, a, b); }

}  // namespace

std::string_view transition_style_name(std::uint8_t style) {
  return style < std::size(kStyles) ? kStyles[style] : std::string_view();
}

TransitionEffect transition_effect(std::string_view style, std::uint8_t dimension, std::uint8_t motion,
                                   std::int16_t direction_is_number, std::int16_t direction, float scale) {
  using Kind = TransitionEffect::Kind;
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"Split", Kind::Split}, {"Blinds", Kind::Blinds}, {"Box", Kind::Box},         {"Wipe", Kind::Wipe},
      {"Dissolve", Kind::Dissolve}, {"Glitter", Kind::Glitter}, {"Fly", Kind::Fly}, {"Push", Kind::Push},
      {"Cover", Kind::Cover}, {"Uncover", Kind::Uncover}, {"Fade", Kind::Fade}};
  TransitionEffect effect;
  for (const auto& [name, kind] : kKinds) {
    if (name == style) effect.kind = kind;
  }
  if (effect.empty()) return effect;
  effect.vertical = dimension == 1;
  effect.outward = motion == 1;
  // A direction that is not a number ("None") counts as left to right.
  effect.direction = direction_is_number == 1 ? static_cast<std::int16_t>(((direction % 360) + 360) % 360) : 0;
  effect.scale = std::isfinite(scale) && scale > 0 ? scale : 1;
  return effect;
}

TransitionFrame transition_frame(const TransitionEffect& effect, float fraction, SurfaceRect out_rect,
                                 SurfaceRect in_rect) {
  using Kind = TransitionEffect::Kind;
  const float f = std::clamp(std::isfinite(fraction) ? fraction : 1.0f, 0.0f, 1.0f);
  TransitionFrame frame;
  const SurfaceRect whole{0, 0, 1, 1};
  frame.outgoing.push_back({whole, out_rect, 1});
  // The travel of a slide: towards the direction, in points.
  const float dx = effect.direction == 0 ? 1.0f : effect.direction == 180 ? -1.0f : 0.0f;
  const float dy = effect.direction == 90 ? -1.0f : effect.direction == 270 ? 1.0f : 0.0f;
  switch (effect.kind) {
    case Kind::None: frame.incoming.push_back({whole, in_rect, 1}); break;
    case Kind::Dissolve:
    case Kind::Glitter:
    case Kind::Fade: frame.incoming.push_back({whole, in_rect, f}); break;
    case Kind::Wipe: {
      const bool vertical = dy != 0;
      const bool backward = dx < 0 || dy < 0;  // from the right or from the bottom
      const float a = backward ? 1 - f : 0, b = backward ? 1 : f;
      frame.incoming.push_back({part_of_unit(vertical, a, b), part(in_rect, vertical, a, b), 1});
      break;
    }
    case Kind::Split:
    case Kind::Blinds: {
      // Outward opens from the middle line; inward closes in from both edges.
      if (effect.outward) {
        const float a = 0.5f - f / 2, b = 0.5f + f / 2;
        frame.incoming.push_back({part_of_unit(effect.vertical, a, b), part(in_rect, effect.vertical, a, b), 1});
      } else {
        const float h = f / 2;
        frame.incoming.push_back({part_of_unit(effect.vertical, 0, h), part(in_rect, effect.vertical, 0, h), 1});
        frame.incoming.push_back(
            {part_of_unit(effect.vertical, 1 - h, 1), part(in_rect, effect.vertical, 1 - h, 1), 1});
      }
      break;
    }
    case Kind::Box: {
      const float a = effect.outward ? 0.5f - f / 2 : 0, b = effect.outward ? 0.5f + f / 2 : 1;
      const SurfaceRect source = effect.outward ? SurfaceRect{a, a, b, b} : whole;
      const SurfaceRect target = effect.outward ? SurfaceRect{in_rect.x0 + in_rect.width() * a,
                                                              in_rect.y0 + in_rect.height() * a,
                                                              in_rect.x0 + in_rect.width() * b,
                                                              in_rect.y0 + in_rect.height() * b}
                                                : in_rect;
      frame.incoming.push_back({source, target, effect.outward ? 1 : f});
      break;
    }
    case Kind::Fly: {
      const float s = effect.scale + (1 - effect.scale) * f;
      const float cx = (in_rect.x0 + in_rect.x1) / 2, cy = (in_rect.y0 + in_rect.y1) / 2;
      const float w = in_rect.width() * s / 2, h = in_rect.height() * s / 2;
      frame.incoming.push_back({whole, {cx - w, cy - h, cx + w, cy + h}, f});
      break;
    }
    case Kind::Push:
    case Kind::Cover:
    case Kind::Uncover: {
      const float tx = dx * in_rect.width(), ty = dy * in_rect.height();
      const bool moves_in = effect.kind != Kind::Uncover;
      const bool moves_out = effect.kind != Kind::Cover;
      if (moves_out) frame.outgoing.back().target = lerp_rect(out_rect, tx * f, ty * f);
      frame.incoming.push_back({whole, moves_in ? lerp_rect(in_rect, -tx * (1 - f), -ty * (1 - f)) : in_rect, 1});
      if (effect.kind == Kind::Uncover) std::swap(frame.outgoing, frame.incoming);  // the incoming lies below
      break;
    }
  }
  return frame;
}

FullScreenOutcome full_screen_timing(panes::DocTab& tab, const FullScreenFrame& frame,
                                     toolkit::Context& context) {
  FullScreenOutcome outcome;
  const double now = frame.now;
  const std::uint64_t current = tab.current_page;
  ShownSince& shown = tab.shown_since;
  std::optional<RunningTransition>& running = tab.transition;

  // 1. A page change.
  bool draw_transition = false;
  if (running) {
    draw_transition = (shown.armed && shown.page == current) || running->incoming_page == current;
  }
  const bool unchanged = !running && shown.armed && shown.page == current;
  if (!unchanged && !draw_transition) {
    const bool was_shown = shown.armed || running.has_value();
    const std::uint64_t outgoing = shown.armed ? shown.page : running ? running->incoming_page : current;
    const bool may_play = frame.transitions_allowed && was_shown && !tab.two_pages && tab.rotation == 0 &&
                          outgoing != current;
    // 2. Starting a transition.
    std::optional<RunningTransition> started;
    if (may_play) {
      const PageTransitionEntry* entry = entry_for(frame.transitions, current);
      if (entry != nullptr && entry->style != kNoTransitionStyle) {
        const TransitionEffect effect =
            transition_effect(transition_style_name(entry->style), entry->dimension, entry->motion,
                              entry->direction_is_number, entry->direction, entry->scale);
        const auto image = tab.image_cache.pages.find(outgoing);
        if (entry->duration > 0 && std::isfinite(entry->duration) && !effect.empty() &&
            image != tab.image_cache.pages.end() && image->second.texture) {
          RunningTransition t;
          // The transition holds the outgoing image; the cache renders the
          // page again should it be wanted later.
          t.outgoing_image = std::move(image->second);
          tab.image_cache.pages.erase(image);
          t.outgoing_page = outgoing;
          t.incoming_page = current;
          t.duration = std::min<double>(entry->duration, kLongestTransition);
          t.effect = effect;
          started = std::move(t);
        }
      }
    }
    // 3. Arming; a running transition gives way to the new one or to none.
    shown = ShownSince{!started && all_drawn_or_failed(tab, current), current, now};
    running = std::move(started);
    draw_transition = running.has_value();
  }

  // 4. Drawing a running transition.
  if (draw_transition && running) {
    const std::uint64_t incoming = running->incoming_page;
    const auto rect = placed_rect(tab, incoming);
    if (!rect || tab.image_cache.failed_pages.contains(incoming)) {
      running.reset();
      shown = ShownSince{true, current, now};
    } else {
      const auto in_image = tab.image_cache.pages.find(incoming);
      const bool in_cached = in_image != tab.image_cache.pages.end() && in_image->second.texture;
      float fraction = 0;
      if (in_cached) {
        if (!running->clock_started) {
          running->clock_started = true;
          running->start = now;
        } else {
          fraction = static_cast<float>((now - running->start) / std::max(running->duration, 1e-9));
        }
      }
      if (fraction >= 1) {
        running.reset();
        shown = ShownSince{true, current, now};
      } else {
        const SurfaceRect out = outgoing_rect(frame, running->outgoing_page, *rect);
        TransitionPaint paint;
        paint.backdrop = bounding(out, *rect);
        paint.outgoing = running->outgoing_image.texture.id();
        if (in_cached) paint.incoming = in_image->second.texture.id();
        paint.pieces = transition_frame(running->effect, fraction, out, *rect);
        if (!in_cached) paint.pieces.incoming.clear();
        outcome.transition = std::move(paint);
        if (in_cached) {
          context.request_repaint();
        } else {
          context.request_repaint_after(std::chrono::milliseconds(50));
        }
      }
    }
  }

  // Automatic advance.
  if (shown.armed && shown.page == current && tab.page_count > 0 && current + 1 < tab.page_count) {
    const auto entry = std::find_if(frame.display_times.begin(), frame.display_times.end(),
                                    [&](const PageDisplayTime& d) { return d.page == current; });
    if (entry != frame.display_times.end() && entry->seconds) {
      const float d = *entry->seconds;
      if (d == 0 || (d > 0 && std::isnormal(d))) {
        const double remaining = std::min<double>(d, kLongestDisplayTime) + shown.time - now;
        if (remaining <= 0) {
          tab.step_page(true);
          if (tab.current_page != current) context.request_repaint();
        } else {
          context.request_repaint_after(seconds(remaining));
        }
      }
    }
  }

  // The idle pointer.
  PointerIdle& idle = tab.pointer_idle;
  if (frame.pointer_over_canvas) {
    const auto& p = *frame.pointer_over_canvas;
    if (!idle.tracking || idle.position != p) idle = PointerIdle{true, p, now};
    const double remaining = idle.time + kPointerIdleSeconds - now;
    if (remaining > 0) {
      context.request_repaint_after(seconds(remaining));
    } else {
      outcome.hide_pointer = true;
    }
  } else {
    idle.tracking = false;
  }
  return outcome;
}

void leave_full_screen_timing(panes::DocTab& tab) {
  tab.transition.reset();
  tab.shown_since = {};
  tab.pointer_idle = {};
}

}  // namespace pdfdrell::ui::canvas
