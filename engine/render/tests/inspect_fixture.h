// Hand-written documents for the inspection tests: a catalog (object 1), a
// page tree (object 2) and pages numbered from 3, plus whatever objects a
// test adds (numbered from 20 by convention).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/inspect/context.h"
#include "engine/render/inspect/object_source.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::render::testing {

using Objects = std::vector<std::pair<std::uint32_t, std::string>>;

struct DocSpec {
  int pages = 1;
  std::string catalog;                  // extra catalog entries
  std::vector<std::string> page_extra;  // extra entries per page, by index
  Objects objects;
  std::string trailer;                  // extra trailer entries
};

inline std::string build_doc(const DocSpec& spec) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R " + spec.catalog + " >>");
  std::string kids;
  for (int i = 0; i < spec.pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(spec.pages) + " >>");
  for (int i = 0; i < spec.pages; ++i) {
    std::string extra = i < static_cast<int>(spec.page_extra.size()) ? spec.page_extra[i] : "";
    b.object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + extra + " >>");
  }
  for (const auto& [number, body] : spec.objects) {
    if (body.rfind("stream:", 0) == 0) {
      // "stream:<dict entries>|<data>"
      const std::size_t bar = body.find('|');
      b.stream(number, body.substr(7, bar - 7), body.substr(bar + 1));
    } else {
      b.object(number, body);
    }
  }
  b.trailer("/Root 1 0 R " + spec.trailer);
  return b.build();
}

inline std::string doc_with_objects(const Objects& objects, int pages = 1) {
  DocSpec spec;
  spec.pages = pages;
  spec.objects = objects;
  return build_doc(spec);
}

inline std::shared_ptr<const ByteVector> shared(std::string_view text) {
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

inline std::unique_ptr<CosObjectSource> cos_source(std::string_view pdf) {
  auto source = open_for_inspection(shared(pdf), std::nullopt);
  if (!source) {
    ADD_FAILURE() << "does not open: " << source.error();
    return nullptr;
  }
  return std::move(*source);
}

inline std::unique_ptr<ReaderObjectSource> reader_source(std::string_view pdf) {
  auto source = open_reader_source(shared(pdf), std::nullopt);
  if (!source) {
    ADD_FAILURE() << "does not open: " << source.error();
    return nullptr;
  }
  return std::move(*source);
}

// A source and a context over it, kept together.
struct Inspected {
  std::unique_ptr<CosObjectSource> source;
  std::unique_ptr<InspectContext> context;
};

inline Inspected inspect(const DocSpec& spec) {
  Inspected result;
  result.source = cos_source(build_doc(spec));
  if (result.source) result.context = std::make_unique<InspectContext>(*result.source);
  return result;
}

}  // namespace pdfdrell::render::testing
