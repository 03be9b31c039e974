// One annotation as the comment panels, tools and exports see it, read from
// its dictionary. Every entry that is missing, of the wrong kind or
// unreadable only leaves its field empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/readers.h"

namespace pdfdrell::render {

// A record's identity within one list: the page index and the position in
// that page's /Annots.
struct RecordKey {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const RecordKey&, const RecordKey&) = default;
};

struct RecordKeyHash {
  std::size_t operator()(const RecordKey& key) const noexcept {
    return std::hash<std::uint64_t>{}(key.page * 0x9E3779B97F4A7C15ull ^ key.index);
  }
};

// x1 y1 x2 y2 x3 y3 x4 y4.
using Quad = std::array<float, 8>;
using Point = std::array<float, 2>;
using Color = std::array<float, 3>;

struct PopupInfo {
  Rect rect{};
  bool open = false;
  friend bool operator==(const PopupInfo&, const PopupInfo&) = default;
};

struct CommentRecord {
  std::optional<RecordKey> in_reply_to;
  std::string subtype;
  std::vector<Quad> quads;
  std::vector<Point> points;
  std::optional<std::string> author;
  std::optional<std::string> contents;
  std::optional<std::string> modified;
  std::optional<std::string> name;
  std::optional<std::string> in_reply_to_name;
  std::optional<std::string> state;
  std::optional<std::string> intent;
  std::optional<Color> color;
  std::uint64_t page = 0;
  Rect rect{};
  std::uint64_t index = 0;
  std::optional<Rect> text_box;
  std::optional<PopupInfo> popup;
  bool group_member = false;
  bool locked = false;
  bool fill_rado = false;
  bool no_rotate = false;

  RecordKey key() const noexcept { return {page, index}; }
};

using AnnotationMap = std::unordered_map<ObjectId, RecordKey>;

// The quadrilaterals of /QuadPoints values (each a number or a hole): one per
// aligned group of eight present, finite values; other groups and a short
// last group are skipped.
class QuadIterator {
 public:
  explicit QuadIterator(const std::vector<std::optional<double>>& values) : values_(values) {}
  std::optional<Quad> next_quad();

 private:
  const std::vector<std::optional<double>>& values_;
  std::size_t position_ = 0;
};

// Reads one annotation dictionary at (page, index). `own_id` is the
// annotation's identifier when its /Annots element was a reference; `map`
// takes annotation identifiers to record keys.
CommentRecord read_comment_record(const InspectContext& context, const cos::Dictionary& annotation,
                                  std::uint64_t page, std::uint64_t index,
                                  std::optional<ObjectId> own_id, const AnnotationMap& map);

// The rectangle an annotation occupies in unrotated page space: a NoRotate
// annotation turns about its upper-left corner against the page rotation.
Rect annotation_view_rect(const CommentRecord& record, std::int16_t rotation);

}  // namespace pdfdrell::render
