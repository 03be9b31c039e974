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
#include <optional>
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
    const float t = 0.2f * std::fmax(a.y1 - a.y0, 0.1f);
    if (a.text != b.text || !(std::fabs(a.x0 - b.x0) < t) || !(std::fabs(a.y0 - b.y0) < t))
      return false;
  }
  return true;
}

bool is_fragment_pair(const TextLine& a, const TextLine& b) {
  const float m = std::fmin(a.height, b.height);
  const float gap = std::fmax(a.x0 - b.x1, b.x0 - a.x1);
  return std::fabs(a.centre() - b.centre()) < 0.3f * m && std::fabs(a.height / b.height - 1) < 0.35f &&
         gap < 1.2f * m;
}

// Whether script line s belongs to line t.
bool is_script_line_of(const TextLine& s, const TextLine& t) {
  const float gap = std::fmax(t.x0 - s.x1, s.x0 - t.x1);
  return t.width() > s.width() && gap < 1.2f * t.height && is_script_of(s.item(), t.item());
}

class LineMerger {
 public:
  explicit LineMerger(std::vector<TextLine>& lines)
      : lines_(lines),
        alive_(lines.size(), 1),
        key_(lines.size(), 0),
        partner_(lines.size()),
        dirty_(lines.size(), 1) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      index(i);
      todo_.insert(i);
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
      if (alive_[i]) kept.push_back(std::move(lines_[i]));
    lines_ = std::move(kept);
  }

 private:
  // How far from a line another line can stand and still merge with it,
  // either way round, beside the line's own box: across (vertical centres)
  // and along (horizontal gap), in line heights. Script lines reach furthest:
  // their big line can be 1/0.45 times as high.
  static constexpr double kFragmentAcross = 0.35, kFragmentAlong = 1.25;
  static constexpr double kScriptAcross = 1.7, kScriptAlong = 2.8;

  bool is_wild(const TextLine& l) const {
    return !std::isfinite(l.x0) || !std::isfinite(l.x1) || !std::isfinite(l.y0) ||
           !std::isfinite(l.y1) || !std::isfinite(l.height) || !std::isfinite(l.centre());
  }

  void index(std::size_t i) {
    if (is_wild(lines_[i])) {
      wild_.insert(i);
      return;
    }
    key_[i] = total_order_key(lines_[i].centre());
    by_centre_.insert({key_[i], i});
  }

  void unindex(std::size_t i) {
    if (!wild_.erase(i)) by_centre_.erase({key_[i], i});
  }

  // The lines that may stand within `across` and `along` line heights of z.
  template <class F>
  void for_each_near(const TextLine& z, double across, double along, F&& f) const {
    if (is_wild(z)) {
      for (const auto& [key, i] : by_centre_) f(i);
    } else {
      const double h = z.height;
      const double c = z.centre();
      const double slack = 1e-5 * (1 + std::fabs(c) + std::fabs(z.x0) + std::fabs(z.x1) + h);
      const double lo = c - across * h - slack;
      const double hi = c + across * h + slack;
      const double x_lo = z.x0 - along * h - slack;
      const double x_hi = z.x1 + along * h + slack;
      const auto first = by_centre_.lower_bound({total_order_key(static_cast<float>(lo)), 0});
      const std::int32_t last = total_order_key(static_cast<float>(hi));
      for (auto it = first; it != by_centre_.end() && it->first <= last; ++it) {
        const TextLine& l = lines_[it->second];
        if (l.x0 <= x_hi && l.x1 >= x_lo) f(it->second);
      }
    }
    for (const std::size_t i : wild_) f(i);
  }

  void invalidate_near(std::size_t z) {
    const auto stale = [&](std::size_t i) {
      with_partner_.erase(i);
      todo_.insert(i);
      dirty_[i] = 1;
    };
    stale(z);
    for_each_near(lines_[z], kScriptAcross, kScriptAlong, stale);
    // A line without bounds may match anything: every line is stale.
    if (!wild_.empty() || is_wild(lines_[z]))
      for (std::size_t i = 0; i < lines_.size(); ++i)
        if (alive_[i]) stale(i);
  }

  void kill(std::size_t i) {
    unindex(i);
    alive_[i] = 0;
    todo_.erase(i);
    with_partner_.erase(i);
  }

  // `target` takes over `other`; the lines near either are looked at again.
  void merge(std::size_t target, std::size_t other) {
    invalidate_near(target);
    invalidate_near(other);
    unindex(target);
    kill(other);
    lines_[target].absorb(std::move(lines_[other]));
    index(target);
    invalidate_near(target);
  }

  std::optional<std::size_t> first_partner(std::size_t a) const {
    std::optional<std::size_t> best;
    for_each_near(lines_[a], kFragmentAcross, kFragmentAlong, [&](std::size_t b) {
      if (b == a || (best && b >= *best)) return;
      if (is_fragment_pair(lines_[a], lines_[b])) best = b;
    });
    return best;
  }

  // Merges the first matching pair (a, b) in list order until none is left.
  void merge_fragments() {
    for (;;) {
      while (!todo_.empty() && (with_partner_.empty() || *todo_.begin() < *with_partner_.begin())) {
        const std::size_t a = *todo_.begin();
        todo_.erase(todo_.begin());
        partner_[a] = first_partner(a);
        if (partner_[a]) with_partner_.insert(a);
      }
      if (with_partner_.empty()) return;
      const std::size_t a = *with_partner_.begin();
      merge(a, *partner_[a]);
    }
  }

  // One pass over the lines in order; a line that nothing near it changed
  // since it last found no match is passed over.
  bool merge_script_lines() {
    bool merged = false;
    for (std::size_t s = 0; s < lines_.size(); ++s) {
      if (!alive_[s] || !dirty_[s]) continue;
      dirty_[s] = 0;
      const TextLine& small = lines_[s];
      std::optional<std::size_t> best;
      float best_distance = 0;
      std::vector<std::size_t> matches;
      for_each_near(small, kScriptAcross, kScriptAlong, [&](std::size_t t) {
        if (t != s && is_script_line_of(small, lines_[t])) matches.push_back(t);
      });
      std::sort(matches.begin(), matches.end());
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
  std::vector<std::uint8_t> alive_;
  std::vector<std::int32_t> key_;
  std::set<std::pair<std::int32_t, std::size_t>> by_centre_;
  std::set<std::size_t> wild_;
  std::vector<std::optional<std::size_t>> partner_;
  std::set<std::size_t> todo_;          // lines whose first partner is not known
  std::set<std::size_t> with_partner_;  // lines whose known first partner exists
  std::vector<std::uint8_t> dirty_;     // lines to examine in the next script pass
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
