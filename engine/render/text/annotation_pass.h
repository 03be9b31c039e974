// Which annotations a text extraction reads after the page content, in which
// order and where their appearances go: the annotations a viewer shows (form
// widgets last, as they are drawn on top), each appearance placed the way a
// viewer places it, and highlights without an appearance filled from their
// QuadPoints. The interpreter's adapter reads the facts from the annotation
// dictionaries and interprets what this plan names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/text/page_frame.h"

namespace pdfdrell::render {

// What the plan reads of one annotation dictionary; unreadable entries are
// absent.
struct AnnotationFacts {
  std::optional<std::string> subtype;     // Subtype name
  std::int64_t flags = 0;                 // F; 0 when absent or unreadable
  bool has_in_reply_to = false;           // IRT present
  std::optional<std::string> reply_type;  // RT name
  bool normal_is_stream = false;          // AP /N is a stream
  // AP /N is a dictionary: the state names under which it holds a stream.
  std::vector<std::string> normal_states;
  std::optional<std::string> appearance_state;  // AS name
  std::optional<std::array<double, 4>> rect;    // Rect
};

// Which stream of AP /N to interpret: N itself, or the entry of a state.
struct AppearanceChoice {
  std::optional<std::string> state;  // none: /N is the stream
};

struct AnnotationSettings {
  bool annotations = true;              // read annotations at all
  bool forms_and_links_only = false;    // only Widget and Link annotations
};

struct PlannedAnnotation {
  std::size_t index;  // into the list given
  std::optional<AppearanceChoice> appearance;  // none: a highlight to fill, if it has QuadPoints
};

// The annotations to read, in reading order: the non-widgets in array order,
// then the widgets.
std::vector<PlannedAnnotation> plan_annotation_pass(const std::vector<AnnotationFacts>& annotations,
                                                    const AnnotationSettings& settings);

// The matrix that places an appearance (its BBox through its Matrix) onto the
// annotation's Rect, turned back by the page's rotation for NoRotate
// annotations; none when the appearance has no area or a number is not
// finite (the annotation then adds nothing).
std::optional<TextMatrix> appearance_placement(const AnnotationFacts& annotation,
                                               const std::array<double, 4>& bbox,
                                               const std::optional<TextMatrix>& matrix,
                                               std::uint16_t page_rotation);

// A highlight without an appearance: closed quadrilaterals visiting the
// points x1 y1, x2 y2, x4 y4, x3 y3 of every 8 numbers, filled with the
// colour (1 gray, 3 RGB or 4 CMYK components) at the opacity CA clamped to 0
// to 1. None without a usable QuadPoints array or colour.
struct HighlightFill {
  std::vector<std::array<PointD, 4>> quads;
  std::vector<float> colour;
  float opacity = 1;
};
std::optional<HighlightFill> highlight_fill(const std::optional<std::vector<float>>& quad_points,
                                            const std::optional<std::vector<float>>& colour,
                                            std::optional<double> opacity);

}  // namespace pdfdrell::render
