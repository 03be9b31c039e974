// A document of one page that shows text with given fonts, saved the way the
// engine saves, for the peers to read back.
#pragma once

#include <string>
#include <string_view>

#include "engine/cos/document.h"
#include "engine/cos/names.h"
#include "engine/cos/object.h"
#include "engine/cos/writer/save.h"
#include "engine/fonts/full_font.h"

namespace pdfdrell::fonts::fixtures {

// Adds the page (fonts under /Resources /Font, the content as its stream) to
// a document made by Document::create, and saves it; empty on failure.
inline std::string save_one_page(cos::Document& document, const cos::Dictionary& fonts,
                                 std::string_view content) {
  using cos::Object;
  Object contents = add_stream_object(document, as_bytes(content));
  cos::ObjectId pages_id = *document.trailer.find_reference(cos::names::Root);
  cos::SharedObject root = cos::resolve_reference(document, Object(pages_id));
  auto pages_ref = root->as_dictionary()->find_reference(cos::names::Pages);
  cos::Dictionary page{
      {cos::names::Type, Object::new_name("Page")},
      {cos::names::Parent, Object(*pages_ref)},
      {cos::names::MediaBox, Object(cos::Array{Object(0), Object(0), Object(400), Object(200)})},
      {cos::names::Resources, Object(cos::Dictionary{{cos::names::Font, Object(fonts)}})},
      {cos::names::Contents, contents},
  };
  Object page_ref = add_object_reference(document, Object(std::move(page)));
  cos::Dictionary pages{{cos::names::Type, Object::new_name("Pages")},
                        {cos::names::Kids, Object(cos::Array{page_ref})},
                        {cos::names::Count, Object(1)}};
  document.set_object(pages_ref->number, pages_ref->generation, Object(std::move(pages)));
  auto saved = cos::save_document(document, {});
  if (!saved) return {};
  return std::string(as_chars(*saved));
}

// The two-byte codes 1 to n as a hexadecimal string operand.
inline std::string hex_codes(std::size_t first, std::size_t count) {
  std::string out = "<";
  static const char* digits = "0123456789ABCDEF";
  for (std::size_t c = first; c < first + count; ++c) {
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
  }
  return out + ">";
}

}  // namespace pdfdrell::fonts::fixtures
