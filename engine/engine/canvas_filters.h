// The two filter steps between candidate lists and what the page canvas
// shows: web links found in a page's text become clickable spots only where
// the text still reads as the link was found, and a page's image placements
// become pickable pictures only when they lead to an image. Both pull one
// candidate at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/cos/object_id.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/operation_helpers.h"

namespace pdfdrell::engine {

// A character range of a page's text.
struct CharacterRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

struct LinkCandidate {
  std::string text;    // as found
  std::string target;
};

struct LinkSpot {
  std::vector<OpRect> rects;  // one per run of characters on one line
  std::string target;
};

// The page text's services: the text of a range (words joined by a space,
// lines by a newline) and the rectangles covering it.
struct PageTextRanges {
  std::function<std::string(CharacterRange)> text_range;
  std::function<std::vector<OpRect>(CharacterRange)> range_rects;
};

class LinkSpots {
 public:
  LinkSpots(std::vector<CharacterRange> ranges, std::vector<LinkCandidate> candidates,
            PageTextRanges text)
      : ranges_(std::move(ranges)), candidates_(std::move(candidates)), text_(std::move(text)) {}
  // The next spot, pairing ranges and candidates in order until either ends.
  std::optional<LinkSpot> next();

 private:
  std::vector<CharacterRange> ranges_;
  std::vector<LinkCandidate> candidates_;
  PageTextRanges text_;
  std::size_t at_ = 0;
};

// One image placement of a page, as the object editor lists it.
struct PicturePlacement {
  enum class Kind : std::uint8_t { Page, ThroughForm };
  Kind kind = Kind::Page;
  std::optional<cos::ObjectId> id;  // the image, or the form for a placement through a form
};

class PagePictures {
 public:
  // `form_leads_to_image` examines a form XObject; each form is asked once.
  PagePictures(std::vector<PicturePlacement> placements,
               std::function<bool(cos::ObjectId)> form_leads_to_image)
      : placements_(std::move(placements)), leads_(std::move(form_leads_to_image)) {}
  // The next kept placement with its position in the full list.
  std::optional<std::pair<std::size_t, PicturePlacement>> next();

 private:
  std::vector<PicturePlacement> placements_;
  std::function<bool(cos::ObjectId)> leads_;
  std::unordered_map<cos::ObjectId, bool, ObjectIdHash> memo_;
  std::size_t at_ = 0;
};

}  // namespace pdfdrell::engine
