// Small documents for the engine's tests, written by hand and opened through
// the object model as a session would open them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <stdexcept>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/document/open.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::engine::testing {

inline std::shared_ptr<const ByteVector> shared_bytes(std::string_view text) {
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

// A file of `pages` empty letter-size pages; objects 1 catalog, 2 page tree,
// 3 onwards the pages.
inline std::string pages_pdf(std::uint32_t pages) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::uint32_t i = 0; i < pages; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    b.object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

inline cos::Document open_text(std::string_view text) {
  auto d = cos::open_document(shared_bytes(text), cos::Credential::none());
  if (!d) throw std::runtime_error("fixture did not open: " + d.error().message());
  return std::move(*d);
}

}  // namespace pdfdrell::engine::testing
