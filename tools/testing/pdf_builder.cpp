#include "tools/testing/pdf_builder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace pdfdrell::testing {

namespace {

std::string xref_row(std::uint64_t offset, std::uint16_t generation, char kind) {
  char row[21];
  std::snprintf(row, sizeof row, "%010llu %05u %c\r\n", static_cast<unsigned long long>(offset),
                static_cast<unsigned>(generation), kind);
  return std::string(row, 20);
}

std::uint64_t last_startxref(const std::string& file) {
  auto at = file.rfind("startxref");
  if (at == std::string::npos) throw std::invalid_argument("append_update: no startxref");
  return std::stoull(file.substr(at + 9));
}

// Writes one xref table for the given (number -> offset/generation) rows,
// grouping consecutive numbers into subsections, with object 0 free.
std::string xref_table(const std::map<std::uint32_t, std::pair<std::uint64_t, std::uint16_t>>& rows,
                       bool with_zero) {
  std::string out = "xref\n";
  std::map<std::uint32_t, std::pair<std::uint64_t, std::uint16_t>> all = rows;
  auto it = all.begin();
  if (with_zero) {
    out += "0 1\n" + xref_row(0, 65535, 'f');
  }
  while (it != all.end()) {
    auto run_end = it;
    std::uint32_t first = it->first;
    std::uint32_t count = 0;
    while (run_end != all.end() && run_end->first == first + count) {
      ++run_end;
      ++count;
    }
    out += std::to_string(first) + " " + std::to_string(count) + "\n";
    for (; it != run_end; ++it) out += xref_row(it->second.first, it->second.second, 'n');
  }
  return out;
}

}  // namespace

PdfBuilder& PdfBuilder::object(std::uint32_t number, std::string_view body,
                               std::uint16_t generation) {
  std::string text = std::to_string(number) + " " + std::to_string(generation) + " obj\n";
  text += body;
  text += "\nendobj\n";
  objects_[number] = {generation, std::move(text)};
  return *this;
}

PdfBuilder& PdfBuilder::stream(std::uint32_t number, std::string_view dict_entries,
                               std::string_view data, std::optional<std::string> length) {
  std::string body = "<< ";
  body += dict_entries;
  body += " /Length " + (length ? *length : std::to_string(data.size())) + " >>\nstream\n";
  body += data;
  body += "\nendstream";
  return object(number, body);
}

PdfBuilder& PdfBuilder::trailer(std::string_view entries) {
  trailer_ = entries;
  return *this;
}

PdfBuilder& PdfBuilder::prefix(std::string_view junk) {
  prefix_ = junk;
  return *this;
}

std::string PdfBuilder::build() const {
  std::string out = prefix_ + "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
  std::map<std::uint32_t, std::pair<std::uint64_t, std::uint16_t>> rows;
  offsets_.clear();
  std::uint32_t size = 1;
  for (const auto& [number, entry] : objects_) {
    offsets_[number] = out.size();
    rows[number] = {out.size(), entry.generation};
    out += entry.text;
    size = std::max(size, number + 1);
  }
  std::uint64_t xref_at = out.size();
  out += xref_table(rows, true);
  out += "trailer\n<< /Size " + std::to_string(size) + " " + trailer_ + " >>\n";
  out += "startxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  return out;
}

std::uint64_t PdfBuilder::offset_of(std::uint32_t number) const {
  auto it = offsets_.find(number);
  if (it == offsets_.end()) throw std::invalid_argument("offset_of: object not built");
  return it->second;
}

std::string append_update(std::string file,
                          const std::vector<std::pair<std::uint32_t, std::string>>& objects,
                          std::string_view trailer_entries) {
  std::uint64_t prev = last_startxref(file);
  std::map<std::uint32_t, std::pair<std::uint64_t, std::uint16_t>> rows;
  // /Size covers the whole file, not just this update.
  std::uint32_t size = 1;
  if (auto at = file.rfind("/Size "); at != std::string::npos)
    size = static_cast<std::uint32_t>(std::stoul(file.substr(at + 6)));
  for (const auto& [number, body] : objects) {
    rows[number] = {file.size(), 0};
    file += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    size = std::max(size, number + 1);
  }
  std::uint64_t xref_at = file.size();
  file += xref_table(rows, false);
  file += "trailer\n<< /Size " + std::to_string(size) + " /Prev " + std::to_string(prev) + " " +
          std::string(trailer_entries) + " >>\n";
  file += "startxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  return file;
}

std::string replace_once(std::string text, std::string_view from, std::string_view to) {
  auto at = text.find(from);
  if (at == std::string::npos) return {};
  text.replace(at, from.size(), to);
  return text;
}

std::string text_pages_pdf(int pages) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const auto page = static_cast<std::uint32_t>(4 + 2 * i);
    kids += std::to_string(page) + " 0 R ";
    b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                   "<< /F1 3 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    b.stream(page + 1, "", "BT /F1 12 Tf 72 720 Td (A line of page text) Tj ET");
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

}  // namespace pdfdrell::testing
