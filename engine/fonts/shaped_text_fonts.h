// Type 3 fonts that carry text shaped with a built-in face: every distinct
// shaped cluster becomes one glyph whose procedure fills the cluster's
// outlines, up to 240 glyphs a font, shown with one-byte codes 1 to 240.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/fonts/builtin_face.h"
#include "engine/fonts/glyph_outline.h"
#include "engine/fonts/thai_text.h"

namespace pdfdrell::fonts {

inline constexpr std::size_t kGlyphsPerShapedFont = 240;

// Orders clusters by their identity: text bytes, face, advance and glyphs
// (id, x, y), the numbers compared bit for bit.
struct ClusterIdentityLess {
  bool operator()(const ShapedCluster& a, const ShapedCluster& b) const;
};

// The slot of a distinct cluster, in order of first appearance: font number
// slot / 240, code slot % 240 + 1.
using GlyphSlot = std::uint32_t;

struct ShapedTextFonts {
  std::vector<std::vector<ThaiRun>> runs;  // per input text
  std::vector<std::string> font_names;     // resource names by font number
  std::map<ShapedCluster, GlyphSlot, ClusterIdentityLess> slots;
};

// Outlines by (face, glyph id), shared by the fonts of one call.
using OutlineTable = std::map<std::pair<std::uint8_t, std::uint32_t>, GlyphOutline>;

// Where a font's procedures, ToUnicode stream and descriptor go: the value to
// put in place of the object handed over.
using ObjectStore = std::function<cos::Object(cos::Object)>;
// Everything stays inside the font dictionary.
ObjectStore keep_direct();
// Each object becomes a new indirect object of the document.
ObjectStore add_indirect(cos::Document& document);

// The shaped font selected in the content being written, if any. Callers
// start each text object with none and reset it when they select another font.
using ShapedFontState = std::optional<std::size_t>;

// Shapes the texts that hold Thai, writes their fonts into the font resource
// dictionary as "PDTh1", "PDTh2"... (suffixed "_1", "_2"... on a clash), and
// returns the runs and slots. When an outline cannot be had, no font is
// written and every text comes back as one plain run.
ShapedTextFonts write_shaped_text_fonts(std::span<const std::string> texts,
                                        cos::Dictionary& font_resources);

// One Type 3 font of 1 to 240 clusters, in code order.
cos::Dictionary write_type3_shaped_font(std::span<const ShapedCluster> clusters,
                                        const OutlineTable& outlines, const ObjectStore& store);

// Appends the text operators that show the clusters from (x, y) in text
// space, the text matrix set absolutely for each; clusters without a slot are
// skipped. The pen x after the last cluster.
double write_shaped_glyph_runs(const ShapedTextFonts& fonts, ByteVector& out,
                               std::span<const ShapedCluster> clusters, double x, double y,
                               double size, double char_spacing, double word_spacing,
                               ShapedFontState& state);

}  // namespace pdfdrell::fonts
