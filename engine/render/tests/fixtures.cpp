#include "engine/render/tests/fixtures.h"

#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render::testing {

std::string make_pdf(const std::vector<PageSpec>& pages) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  const std::uint32_t first = 10;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::uint32_t page = first + static_cast<std::uint32_t>(2 * i);
    kids += std::to_string(page) + " 0 R ";
    b.object(page, "<< /Type /Page /Parent 2 0 R " + pages[i].entries +
                       " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                       std::to_string(page + 1) + " 0 R >>");
    b.stream(page + 1, "", pages[i].content);
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

std::shared_ptr<const ByteVector> shared_bytes(std::string_view text) {
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

std::shared_ptr<const ByteVector> read_bytes(const std::string& path) {
  return shared_bytes(pdfdrell::testing::read_file(path));
}

}  // namespace pdfdrell::render::testing
