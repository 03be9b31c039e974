// Hand-written PDF files for tests. Objects are given as PDF text; the builder
// lays them out, computes their offsets and writes the cross-reference table,
// trailer and startxref, so a test can show one fault in a few lines:
//
//   PdfBuilder b;
//   b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
//   b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
//   b.trailer("/Root 1 0 R");
//   std::string pdf = b.build();
//
// Faults are made by editing the text afterwards (`corrupt`, `truncate`) or by
// the options below; `append_update` adds an incremental update section.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::testing {

class PdfBuilder {
 public:
  explicit PdfBuilder(std::string_view version = "1.7") : version_(version) {}

  // An indirect object "N G obj ... endobj". `body` is the object's text.
  PdfBuilder& object(std::uint32_t number, std::string_view body, std::uint16_t generation = 0);
  // A stream object; /Length is written from the data unless `length` overrides it.
  PdfBuilder& stream(std::uint32_t number, std::string_view dict_entries, std::string_view data,
                     std::optional<std::string> length = std::nullopt);
  // Entries of the trailer dictionary, without the << >>; /Size is added.
  PdfBuilder& trailer(std::string_view entries);
  // Bytes written before the "%PDF-" header.
  PdfBuilder& prefix(std::string_view junk);

  // The whole file. Objects appear in ascending number order.
  std::string build() const;
  // Byte offset of object `number` in the last built file (valid after build()).
  std::uint64_t offset_of(std::uint32_t number) const;

 private:
  struct Entry {
    std::uint16_t generation;
    std::string text;
  };
  std::string version_;
  std::string prefix_;
  std::string trailer_;
  std::map<std::uint32_t, Entry> objects_;
  mutable std::map<std::uint32_t, std::uint64_t> offsets_;
};

// Appends an incremental update to `file`: the given objects, a cross-reference
// section for them, and a trailer with /Prev pointing at the file's last
// startxref value. `trailer_entries` must include /Root.
std::string append_update(std::string file,
                          const std::vector<std::pair<std::uint32_t, std::string>>& objects,
                          std::string_view trailer_entries);

// Replaces the first occurrence of `from` by `to` (the test fails loudly when
// absent, through an empty result).
std::string replace_once(std::string text, std::string_view from, std::string_view to);

// A document of `pages` letter-size pages, each showing one line of text in
// Helvetica: the usual many-page file of tests and benchmarks.
std::string text_pages_pdf(int pages);

}  // namespace pdfdrell::testing
