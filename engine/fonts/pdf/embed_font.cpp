#include "engine/fonts/pdf/embed_font.h"

#include <vector>

#include "engine/fonts/pdf/type0_writer.h"
#include "engine/fonts/plan/font_checks.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

Expected<std::string, std::string> embed_font_for_text(cos::Document& document,
                                                       cos::Dictionary& font_resources,
                                                       ByteSpan font_file,
                                                       std::string_view family_name) {
  if (auto refusal = check_font_embeddable(font_file)) return make_unexpected(std::move(*refusal));
  // The checks found a walkable character map.
  auto font = SfntFont::parse(font_file);
  CharmapMappings cursor(*font->charmap());
  std::vector<GlyphMapping> mappings;
  while (auto mapping = next_cmap_mapping(cursor)) mappings.push_back(std::move(*mapping));
  return write_type0_font(document, font_resources, font_file, family_name, mappings);
}

}  // namespace pdfdrell::fonts
