// Opens arbitrary bytes as a document and walks its page tree, asking every
// page for its geometry. Whatever the tree holds, the walk must end within
// its limits and every answer must stay in its documented range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/cos/document/open.h"
#include "engine/page_tree/geometry.h"
#include "engine/page_tree/walker.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell;
  auto bytes = std::make_shared<const ByteVector>(data, data + size);
  auto document = cos::open_document(bytes, cos::Credential::none());
  if (!document) return 0;
  for (const page_tree::InheritedPage& page : page_tree::walk_page_tree(*document)) {
    const content::Rect media = page_tree::page_media_box(page.dict, *document);
    const content::Rect box = page_tree::page_visible_box(page.dict, *document);
    require(box.x0 >= media.x0 && box.x1 <= media.x1 && box.y0 >= media.y0 && box.y1 <= media.y1);
    require(box.x1 > box.x0 && box.y1 > box.y0);
    const int rotation = page_tree::page_rotation(page.dict, *document);
    require(rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270);
    const double unit = page_tree::page_user_unit(page.dict, *document);
    require(unit >= 1 && unit <= page_tree::kMaxUserUnit);
    const auto [w, h] = page_tree::page_display_size(page.dict, *document);
    require(w > 0 && h > 0);
    const content::Matrix m = page_tree::page_display_matrix(page.dict, *document);
    require(std::isfinite(m.e) && std::isfinite(m.f));
  }
  return 0;
}
