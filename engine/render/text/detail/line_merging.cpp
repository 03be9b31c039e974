// Second stage of the reading order: lines that repeat an earlier line at the
// same place are dropped, fragments of one visual line are merged, and
// superscript and subscript lines join the line they belong to.
//
// The merging rule is "merge the first matching pair of lines, in list order,
// and look again from the start", repeated until nothing matches. Scanning
// all pairs after every merge costs the cube of the line count, which a page
// drawn glyph by glyph out of order reaches easily. LineMerger gives the same
// merges in the same order while it only looks at the lines near a line that
// changed: a line's first partner is kept until a line near it changes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <optional>
#include <queue>
#include <set>
#include <unordered_map>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render::text_detail {
namespace {

std::int32_t saturating_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::int32_t saturating_add(std::int32_t a, int b) {
  const std::int64_t s = std::int64_t{a} + b;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

struct DuplicateKey {
  std::uint64_t hash;
  std::int32_t x, y;
  bool operator==(const DuplicateKey&) const = default;
};

struct DuplicateKeyHash {
  std::size_t operator()(const DuplicateKey& k) const noexcept {
    std::uint64_t h = k.hash;
    h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.x)) << 32) ^
         static_cast<std::uint32_t>(k.y);
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

std::uint64_t line_text_hash(const OrderContext& ctx, const TextLine& line) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto feed = [&](unsigned char byte) {
    h ^= byte;
    h *= 0x100000001b3ull;
  };
  for (std::size_t k = line.first; k < line.end; ++k) {
    const std::string_view text = ctx.info[k].text;
    const std::uint64_t length = text.size();
    for (int b = 0; b < 8; ++b) feed(static_cast<unsigned char>(length >> (8 * b)));
    for (const char c : text) feed(static_cast<unsigned char>(c));
  }
  return h;
}

// Whether `copy` repeats `probe` glyph for glyph at the same place.
bool is_copy(const OrderContext& ctx, const TextLine& probe, const TextLine& copy) {
  if (copy.end - copy.first != probe.end - probe.first) return false;
  for (std::size_t k = 0; k < probe.end - probe.first; ++k) {
    const GlyphInfo& a = ctx.info[probe.first + k];
    const GlyphInfo& b = ctx.info[copy.first + k];
    const float t = 0.2f * text_detail::max_nan(a.y1 - a.y0, 0.1f);
    if (a.text != b.text || !(std::fabs(a.x0 - b.x0) < t) || !(std::fabs(a.y0 - b.y0) < t))
      return false;
  }
  return true;
}

bool is_fragment_pair(const TextLine& a, const TextLine& b) {
  const float m = text_detail::min_nan(a.height, b.height);
  const float gap = text_detail::max_nan(a.x0 - b.x1, b.x0 - a.x1);
  return std::fabs(a.centre() - b.centre()) < 0.3f * m && std::fabs(a.height / b.height - 1) < 0.35f &&
         gap < 1.2f * m;
}

// Whether script line s belongs to line t.
bool is_script_line_of(const TextLine& s, const TextLine& t) {
  const float gap = text_detail::max_nan(t.x0 - s.x1, s.x0 - t.x1);
  return t.width() > s.width() && gap < 1.2f * t.height && is_script_of(s.item(), t.item());
}

// Lines by the grid cells their box spans on the row of their vertical
// centre, so that the lines near a line are found without walking a whole
// band of the page. A line spanning too many cells, or one without finite
// bounds, is kept aside and offered to every query.
class LineGrid {
 public:
  LineGrid(const std::vector<TextLine>& lines) : lines_(lines), stamp_(lines.size(), 0) {
    std::vector<float> heights;
    for (const TextLine& l : lines)
      if (std::isfinite(l.height) && l.height > 0) heights.push_back(l.height);
    if (!heights.empty()) {
      std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                       heights.end());
      cell_ = std::max(2.0 * heights[heights.size() / 2], 0.1);
    }
  }

  void insert(std::size_t i) {
    const auto span = cells_of(lines_[i].x0, lines_[i].x1, lines_[i].centre(), lines_[i].centre());
    if (!span || span->count() > kMaxLineCells) {
      aside_.insert(i);
      return;
    }
    for (std::int64_t x = span->x0; x <= span->x1; ++x) cells_[key(x, span->y0)].push_back(i);
  }

  void erase(std::size_t i) {
    if (aside_.erase(i)) return;
    const auto span = cells_of(lines_[i].x0, lines_[i].x1, lines_[i].centre(), lines_[i].centre());
    for (std::int64_t x = span->x0; x <= span->x1; ++x) {
      auto it = cells_.find(key(x, span->y0));
      auto& v = it->second;
      v.erase(std::find(v.begin(), v.end(), i));
      if (v.empty()) cells_.erase(it);
    }
  }

  // Calls f once for every line that may have its centre in [c0, c1] and
  // its box meet [x0, x1], and for every line kept aside.
  template <class F>
  void for_each(double x0, double x1, double c0, double c1, F&& f) {
    if (++visit_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      visit_ = 1;
    }
    const auto once = [&](std::size_t i) {
      if (stamp_[i] == visit_) return;
      stamp_[i] = visit_;
      f(i);
    };
    const auto span = cells_of(x0, x1, c0, c1);
    if (!span || span->count() > kMaxQueryCells) {
      for (const auto& [k, v] : cells_)
        for (const std::size_t i : v) once(i);
    } else {
      for (std::int64_t y = span->y0; y <= span->y1; ++y) {
        for (std::int64_t x = span->x0; x <= span->x1; ++x) {
          const auto it = cells_.find(key(x, y));
          if (it == cells_.end()) continue;
          for (const std::size_t i : it->second) once(i);
        }
      }
    }
    for (const std::size_t i : aside_) once(i);
  }

 private:
  static constexpr std::uint64_t kMaxLineCells = 64;
  static constexpr std::uint64_t kMaxQueryCells = 4096;
  static constexpr double kMaxCell = 1e12;  // cell numbers stay far inside 64 bits

  struct Span {
    std::int64_t x0, x1, y0, y1;
    std::uint64_t count() const {
      return static_cast<std::uint64_t>(x1 - x0 + 1) * static_cast<std::uint64_t>(y1 - y0 + 1);
    }
  };

  std::optional<Span> cells_of(double x0, double x1, double y0, double y1) const {
    const double cx0 = std::floor(x0 / cell_), cx1 = std::floor(x1 / cell_);
    const double cy0 = std::floor(y0 / cell_), cy1 = std::floor(y1 / cell_);
    for (const double v : {cx0, cx1, cy0, cy1})
      if (!(std::fabs(v) < kMaxCell)) return std::nullopt;
    if (cx1 < cx0 || cy1 < cy0) return std::nullopt;
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 1e9) return std::nullopt;
    return Span{static_cast<std::int64_t>(cx0), static_cast<std::int64_t>(cx1),
                static_cast<std::int64_t>(cy0), static_cast<std::int64_t>(cy1)};
  }

  static std::uint64_t key(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
  }

  const std::vector<TextLine>& lines_;
  double cell_ = 20;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
  std::set<std::size_t> aside_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t visit_ = 0;
};

class LineMerger {
 public:
  explicit LineMerger(std::vector<TextLine>& lines)
      : lines_(lines),
        grid_(lines),
        state_(lines.size(), State::Todo),
        partner_(lines.size(), 0),
        dirty_(lines.size(), 1) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      index(i);
      todo_.push(i);
    }
  }

  void run() {
    for (;;) {
      merge_fragments();
      if (!merge_script_lines()) break;
    }
    std::vector<TextLine> kept;
    kept.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (state_[i] != State::Dead) kept.push_back(std::move(lines_[i]));
    lines_ = std::move(kept);
  }

 private:
  // What is known of a line's first fragment partner.
  enum class State : std::uint8_t { Todo, WithPartner, NoPartner, Dead };
  using MinHeap = std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>>;

  // How far from a line another line can stand and still merge with it,
  // either way round, beside the line's own box: across (vertical centres)
  // and along (horizontal gap), in line heights. Script lines reach furthest:
  // their big line can be 1/0.45 times as high.
  static constexpr double kFragmentAcross = 0.35, kFragmentAlong = 1.25;
  static constexpr double kScriptAcross = 1.7, kScriptAlong = 2.8;

  static bool is_wild(const TextLine& l) {
    return !std::isfinite(l.x0) || !std::isfinite(l.x1) || !std::isfinite(l.y0) ||
           !std::isfinite(l.y1) || !std::isfinite(l.height) || !std::isfinite(l.centre());
  }

  void index(std::size_t i) {
    grid_.insert(i);
    if (is_wild(lines_[i])) wild_.insert(i);
  }

  void unindex(std::size_t i) {
    grid_.erase(i);
    wild_.erase(i);
  }

  // Whether `l` may stand within `across` and `along` line heights of z.
  static bool near(const TextLine& z, const TextLine& l, double across, double along) {
    if (is_wild(z) || is_wild(l)) return true;
    const double h = z.height;
    const double slack = 1e-5 * (1 + std::fabs(z.centre()) + std::fabs(z.x0) + std::fabs(z.x1) + h);
    return std::fabs(double{l.centre()} - z.centre()) <= across * h + slack &&
           l.x0 <= z.x1 + along * h + slack && l.x1 >= z.x0 - along * h - slack;
  }

  // Calls f for every line that may stand within `across` and `along` line
  // heights of z (and for every line without finite bounds).
  template <class F>
  void for_each_near(const TextLine& z, double across, double along, F&& f) {
    if (is_wild(z)) {
      for (std::size_t i = 0; i < lines_.size(); ++i)
        if (state_[i] != State::Dead) f(i);
      return;
    }
    const double h = z.height;
    const double c = z.centre();
    const double slack = 1e-5 * (1 + std::fabs(c) + std::fabs(z.x0) + std::fabs(z.x1) + h);
    grid_.for_each(z.x0 - along * h - slack, z.x1 + along * h + slack, c - across * h - slack,
                   c + across * h + slack, [&](std::size_t i) {
                     if (near(z, lines_[i], across, along)) f(i);
                   });
  }

  void set_todo(std::size_t i) {
    if (state_[i] == State::Todo || state_[i] == State::Dead) return;
    state_[i] = State::Todo;
    todo_.push(i);
  }

  // Lines changed or went: the lines whose first partner or script match
  // they may concern are looked at again. One walk over the grid covers the
  // regions of all of them.
  void invalidate_near(std::initializer_list<const TextLine*> changed) {
    bool all = !wild_.empty();
    double x0 = INFINITY, x1 = -INFINITY, c0 = INFINITY, c1 = -INFINITY;
    for (const TextLine* z : changed) {
      if (is_wild(*z)) {
        all = true;
        break;
      }
      const double h = z->height;
      const double c = z->centre();
      const double slack = 1e-5 * (1 + std::fabs(c) + std::fabs(z->x0) + std::fabs(z->x1) + h);
      x0 = std::min(x0, z->x0 - kScriptAlong * h - slack);
      x1 = std::max(x1, z->x1 + kScriptAlong * h + slack);
      c0 = std::min(c0, c - kScriptAcross * h - slack);
      c1 = std::max(c1, c + kScriptAcross * h + slack);
    }
    // A line without bounds may match anything: every line is stale.
    if (all) {
      for (std::size_t i = 0; i < lines_.size(); ++i) {
        set_todo(i);
        dirty_[i] = 1;
      }
      return;
    }
    grid_.for_each(x0, x1, c0, c1, [&](std::size_t i) {
      for (const TextLine* z : changed) {
        if (!near(*z, lines_[i], kScriptAcross, kScriptAlong)) continue;
        dirty_[i] = 1;
        if (near(*z, lines_[i], kFragmentAcross, kFragmentAlong)) {
          set_todo(i);
          break;
        }
      }
    });
  }

  void kill(std::size_t i) {
    unindex(i);
    state_[i] = State::Dead;
  }

  // `target` takes over `other`; the lines near either, before and after,
  // are looked at again.
  void merge(std::size_t target, std::size_t other) {
    const TextLine before = lines_[target].item_copy();
    unindex(target);
    kill(other);
    const TextLine gone = lines_[other].item_copy();
    lines_[target].absorb(std::move(lines_[other]));
    index(target);
    set_todo(target);
    dirty_[target] = 1;
    invalidate_near({&before, &gone, &lines_[target]});
  }

  std::optional<std::size_t> first_partner(std::size_t a) {
    std::optional<std::size_t> best;
    for_each_near(lines_[a], kFragmentAcross, kFragmentAlong, [&](std::size_t b) {
      if (b == a || (best && b >= *best)) return;
      if (is_fragment_pair(lines_[a], lines_[b])) best = b;
    });
    return best;
  }

  // The smallest line whose state is `state`, dropping stale heap entries.
  std::optional<std::size_t> top(MinHeap& heap, State state) {
    while (!heap.empty() && state_[heap.top()] != state) heap.pop();
    if (heap.empty()) return std::nullopt;
    return heap.top();
  }

  // Merges the first matching pair (a, b) in list order until none is left.
  void merge_fragments() {
    for (;;) {
      for (;;) {
        const auto todo = top(todo_, State::Todo);
        const auto known = top(with_partner_, State::WithPartner);
        if (!todo || (known && *known < *todo)) break;
        todo_.pop();
        const auto partner = first_partner(*todo);
        if (partner) {
          state_[*todo] = State::WithPartner;
          partner_[*todo] = *partner;
          with_partner_.push(*todo);
        } else {
          state_[*todo] = State::NoPartner;
        }
      }
      const auto a = top(with_partner_, State::WithPartner);
      if (!a) return;
      merge(*a, partner_[*a]);
    }
  }

  // One pass over the lines in order; a line that nothing near it changed
  // since it last found no match is passed over.
  bool merge_script_lines() {
    bool merged = false;
    std::vector<std::size_t> matches;
    for (std::size_t s = 0; s < lines_.size(); ++s) {
      if (state_[s] == State::Dead || !dirty_[s]) continue;
      dirty_[s] = 0;
      const TextLine& small = lines_[s];
      matches.clear();
      for_each_near(small, kScriptAcross, kScriptAlong, [&](std::size_t t) {
        if (t != s && is_script_line_of(small, lines_[t])) matches.push_back(t);
      });
      std::sort(matches.begin(), matches.end());
      std::optional<std::size_t> best;
      float best_distance = 0;
      for (const std::size_t t : matches) {
        const float d = std::fabs(lines_[t].centre() - small.centre());
        if (!best || d < best_distance) {
          best = t;
          best_distance = d;
        }
      }
      if (!best) continue;
      merge(*best, s);
      merged = true;
    }
    return merged;
  }

  std::vector<TextLine>& lines_;
  LineGrid grid_;
  std::set<std::size_t> wild_;  // lines without finite bounds
  std::vector<State> state_;
  std::vector<std::size_t> partner_;
  MinHeap todo_;          // lines whose first partner is not known (and stale entries)
  MinHeap with_partner_;  // lines with a known first partner (and stale entries)
  std::vector<std::uint8_t> dirty_;  // lines to examine in the next script pass
};

}  // namespace

void drop_duplicate_lines(const OrderContext& ctx, std::vector<TextLine>& lines) {
  std::unordered_map<DuplicateKey, std::size_t, DuplicateKeyHash> newest;
  std::vector<std::optional<std::size_t>> next;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TextLine& line = lines[i];
    bool copy = false;
    std::optional<DuplicateKey> key;
    if (line.end - line.first >= 2) {
      const float s = 0.2f * line.height;
      const GlyphInfo& first = ctx.info[line.first];
      key = DuplicateKey{line_text_hash(ctx, line), saturating_i32(std::floor(first.x0 / s)),
                         saturating_i32(std::floor(first.y0 / s))};
      int budget = 32;
      for (int dx = -1; dx <= 1 && !copy; ++dx) {
        for (int dy = -1; dy <= 1 && !copy; ++dy) {
          if (newest.empty()) continue;
          const DuplicateKey probe{key->hash, saturating_add(key->x, dx), saturating_add(key->y, dy)};
          const auto it = newest.find(probe);
          if (it == newest.end()) continue;
          for (std::optional<std::size_t> p = it->second; p && *p < kept && budget > 0; p = next[*p]) {
            --budget;
            if (is_copy(ctx, line, lines[*p])) {
              copy = true;
              break;
            }
          }
        }
      }
    }
    if (copy) continue;
    if (kept != i) lines[kept] = std::move(line);
    next.push_back(std::nullopt);
    if (key) {
      const auto [it, inserted] = newest.try_emplace(*key, kept);
      if (!inserted) {
        next[kept] = it->second;
        it->second = kept;
      }
    }
    ++kept;
  }
  lines.resize(kept);
}

void merge_line_fragments(std::vector<TextLine>& lines) { LineMerger(lines).run(); }

}  // namespace pdfdrell::render::text_detail
