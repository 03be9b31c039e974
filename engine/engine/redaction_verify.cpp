#include "engine/engine/redaction_verify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/cos/document/objects.h"
#include "engine/cos/writer/save.h"
#include "engine/engine/object_updates.h"
#include "engine/engine/operation_helpers.h"
#include "engine/engine/password.h"
#include "engine/page_tree/walker.h"
#include "engine/render/geometry.h"
#include "engine/render/inspect/overview.h"
#include "engine/render/page_text.h"
#include "engine/render/render_document.h"

namespace pdfdrell::engine {

std::string RedactionCheckFailure::text() const {
  switch (kind_) {
    case Kind::UnreadablePage:
      return "page " + std::to_string(number_) +
             " has content that can't be read, so it can't be redacted safely";
    case Kind::PageCountMismatch:
      return "the document's page tree and its rendered pages disagree on how many pages there "
             "are, so the redaction could not be verified; nothing was changed";
    case Kind::TextLeft:
      return "redaction could not be verified: " + std::to_string(number_) +
             " item(s) were still found under the marks, so nothing was changed";
  }
  return {};
}

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000;
}

// Where one of a pair is NaN the other is taken.
std::pair<double, double> ordered(double a, double b) {
  if (std::isnan(a)) a = b;
  if (std::isnan(b)) b = a;
  return {std::min(a, b), std::max(a, b)};
}

OpRect normalised(const OpRect& r) {
  auto [x0, x1] = ordered(r.x0, r.x1);
  auto [y0, y1] = ordered(r.y0, r.y1);
  return {x0, y0, x1, y1};
}

// Takes the added streams out of a page's Contents array; a page whose
// content is one stream keeps it.
Expected<void, EngineError> drop_added_streams(cos::Document& trial,
                                               const page_tree::InheritedPage& page,
                                               std::span<const cos::ObjectId> added) {
  const cos::Object* contents = page.dict.find("Contents");
  if (!contents) return {};
  const cos::SharedObject resolved = cos::resolve_reference(trial, *contents);
  if (!resolved || !resolved->is_array()) return {};
  cos::Array kept;
  for (const cos::Object& element : resolved->array()) {
    const auto ref = element.as_reference();
    if (ref && std::find(added.begin(), added.end(), *ref) != added.end()) continue;
    kept.push_back(element);
  }
  cos::Object page_object;
  if (const cos::SharedObject loaded =
          cos::load_object_or_null(trial, page.id.number, page.id.generation)) {
    page_object = *loaded;
  }
  cos::Dictionary* dict = page_object.any_dictionary();
  if (!dict) {
    return make_unexpected(
        EngineError::write_failed(cos::CosError::not_dictionary(page.id).message()));
  }
  dict->set("Contents", cos::Object(std::move(kept)));
  if (auto stored = update_object(trial, page.id.number, page.id.generation, std::move(page_object));
      !stored) {
    return make_unexpected(EngineError::write_failed(stored.error().message()));
  }
  return {};
}

}  // namespace

bool is_blank_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = b;
    std::size_t len = 1;
    if (b >= 0xf0 && i + 3 < text.size()) {
      c = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3fu) << 12) | ((text[i + 2] & 0x3fu) << 6) |
          (text[i + 3] & 0x3fu);
      len = 4;
    } else if (b >= 0xe0 && i + 2 < text.size()) {
      c = ((b & 0x0fu) << 12) | ((text[i + 1] & 0x3fu) << 6) | (text[i + 2] & 0x3fu);
      len = 3;
    } else if (b >= 0xc0 && i + 1 < text.size()) {
      c = ((b & 0x1fu) << 6) | (text[i + 1] & 0x3fu);
      len = 2;
    }
    if (!is_white_space(c)) return false;
    i += len;
  }
  return true;
}

OpRect view_box_to_pdf(const std::array<float, 4>& crop, float view_width, float view_height,
                       int rotation, const std::array<float, 4>& box) {
  const float x0 = crop[0], y0 = crop[1], x1 = crop[2], y1 = crop[3];
  const float w = x1 - x0, h = y1 - y0;
  const float vw = std::max(view_width, 0.001f), vh = std::max(view_height, 0.001f);
  auto map = [&](float x, float y) -> std::pair<float, float> {
    const float fx = x / vw, fy = y / vh;
    switch (rotation) {
      case 90: return {x0 + w * fy, y0 + h * fx};
      case 180: return {x1 - w * fx, y0 + h * fy};
      case 270: return {x1 - w * fy, y1 - h * fx};
      default: return {x0 + w * fx, y1 - h * fy};
    }
  };
  const auto [ax, ay] = map(box[0], box[1]);
  const auto [bx, by] = map(box[2], box[3]);
  return {std::min<double>(ax, bx), std::min<double>(ay, by), std::max<double>(ax, bx),
          std::max<double>(ay, by)};
}

std::uint64_t count_glyphs_under(const render::PageText& text, const render::PageInfo& info,
                                 std::span<const OpRect> areas) {
  std::uint64_t count = 0;
  for (const render::PageGlyph& glyph : text.glyphs) {
    if (is_blank_text(glyph.text)) continue;
    const OpRect g = view_box_to_pdf(info.crop_box, info.width, info.height, info.rotation,
                                     {glyph.bbox.x0, glyph.bbox.y0, glyph.bbox.x1, glyph.bbox.y1});
    const double area = (g.x1 - g.x0) * (g.y1 - g.y0);
    if (!(area > 0)) continue;
    // Areas are tested one at a time, not summed: a glyph counts when one
    // mark covers at least half of it.
    for (const OpRect& a : areas) {
      const double overlap = std::max(0.0, std::min(g.x1, a.x1) - std::max(g.x0, a.x0)) *
                             std::max(0.0, std::min(g.y1, a.y1) - std::max(g.y0, a.y0));
      if (overlap >= 0.5 * area) {
        ++count;
        break;
      }
    }
  }
  return count;
}

Expected<void, EngineError> verify_batch_redactions(const cos::Document& document,
                                                    std::span<const cos::ObjectId> added_streams,
                                                    std::span<const AppliedRedaction> marks,
                                                    std::optional<std::string_view> password) {
  cos::Document trial = document.clone();
  const std::vector<page_tree::InheritedPage> pages = page_tree::walk_page_tree(trial);
  std::unordered_map<cos::ObjectId, std::size_t, ObjectIdHash> index_of;
  for (std::size_t i = 0; i < pages.size(); ++i) index_of.try_emplace(pages[i].id, i);

  std::map<std::size_t, std::vector<OpRect>> areas_by_page;
  for (const AppliedRedaction& mark : marks) {
    auto it = index_of.find(mark.page);
    if (it == index_of.end()) continue;
    std::vector<OpRect>& areas = areas_by_page[it->second];
    for (const OpRect& a : mark.areas) areas.push_back(normalised(a));
  }
  if (areas_by_page.empty()) return {};

  for (const auto& [index, areas] : areas_by_page) {
    if (auto dropped = drop_added_streams(trial, pages[index], added_streams); !dropped)
      return make_unexpected(dropped.error());
  }

  auto written = cos::save_document(trial, cos::SaveOptions{});
  if (!written) return make_unexpected(EngineError::write_failed(written.error().message()));
  auto bytes = std::make_shared<const ByteVector>(std::move(*written));

  auto overview = render::read_document_overview(bytes, password);
  if (!overview) return make_unexpected(EngineError::write_failed(overview.error().message()));
  if (overview->pages.size() != pages.size()) {
    return make_unexpected(EngineError::redact(RedactionCheckFailure::page_count_mismatch()));
  }

  render::RenderOptions options;
  if (password) options.password = Password(*password).share();
  render::RenderDocument renderer = render::RenderDocument::open(bytes, std::move(options));

  std::uint64_t leftover = 0;
  for (const auto& [index, areas] : areas_by_page) {
    render::RenderRequest request;
    request.page = index;
    request.scale = 1.0f;
    request.kind = render::RenderKind::Text;
    const render::RenderResult result = renderer.render_page(request);
    // Text read only in part proves nothing about what the rest draws: a
    // page whose content broke off counts as unreadable, not as clean.
    if (!result.text || result.text->incomplete) {
      return make_unexpected(EngineError::redact(RedactionCheckFailure::unreadable_page(index)));
    }
    leftover += count_glyphs_under(*result.text, overview->pages[index], areas);
  }
  if (leftover > 0) {
    return make_unexpected(EngineError::redact(RedactionCheckFailure::text_left(leftover)));
  }
  return {};
}

}  // namespace pdfdrell::engine
