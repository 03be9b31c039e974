// Helpers for the writer's tests: documents over hand-written files, saved
// files checked by qpdf, and reading back what qpdf sees.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cos/document.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/parser.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::cos::writer_testing {

inline std::string text_of(const ByteVector& v) { return std::string(as_chars(v)); }

inline std::uint64_t last_startxref_value(std::string_view file) {
  const std::size_t at = file.rfind("startxref");
  if (at == std::string_view::npos) return 0;
  return std::stoull(std::string(file.substr(at + 10, 20)));
}

// A document over a file made by PdfBuilder, with a merged index of the
// given objects (all generation 0 unless listed) and the file's one revision.
inline Document document_over_built(const testing::PdfBuilder& builder, const std::string& file,
                                    const std::vector<std::uint32_t>& numbers) {
  Document d = Document::blank(std::make_shared<const ByteVector>(file.begin(), file.end()));
  XrefEntryMap entries;
  std::uint32_t highest = 0;
  for (std::uint32_t n : numbers) {
    entries[n] = XrefEntry::in_file(builder.offset_of(n), 0);
    highest = std::max(highest, n);
  }
  d.xref_index = std::make_shared<const XrefIndex>(XrefIndex::merged(std::move(entries)));
  d.revisions = std::make_shared<const std::vector<XrefRevision>>(
      std::vector<XrefRevision>{{last_startxref_value(file), false, false}});
  const std::size_t t = file.rfind("trailer");
  auto trailer = parse_object(as_bytes(std::string_view(file).substr(t + 7)));
  if (trailer && trailer->is_dictionary()) d.trailer = trailer->dictionary();
  d.next_number_hint = highest + 1;
  return d;
}

struct CheckedFile {
  testing::TempDir dir;
  std::string path;
};

// Writes the bytes to a temporary file and runs `qpdf --check` on it.
inline void expect_qpdf_accepts(const ByteVector& bytes, std::string* npages = nullptr) {
  if (!testing::peer_available("qpdf")) return;
  testing::TempDir dir;
  const std::string path = (dir / "saved.pdf").string();
  testing::write_file(path, text_of(bytes));
  auto check = testing::run_peer({"qpdf", "--check", path});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.err.find("WARNING"), std::string::npos) << check.err;
  if (npages) {
    auto pages = testing::run_peer({"qpdf", "--show-npages", path});
    *npages = pages.out;
  }
}

inline std::string qpdf_output(const ByteVector& bytes, std::vector<std::string> args) {
  testing::TempDir dir;
  const std::string path = (dir / "saved.pdf").string();
  testing::write_file(path, text_of(bytes));
  args.insert(args.begin(), "qpdf");
  args.push_back(path);
  return testing::run_peer(args).out;
}

}  // namespace pdfdrell::cos::writer_testing
