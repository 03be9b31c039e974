// Encrypted files for the security tests: a small plain document, encrypted
// by qpdf in each of the standard handler's forms, and opened the way the
// engine opens a file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/error.h"
#include "engine/cos/stream_decode.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::cos::security_testing {

inline constexpr std::string_view kPageText = "BT /F1 12 Tf (Hello, secret world) Tj ET";
inline constexpr std::string_view kPageNote = "page note";
inline constexpr std::string_view kMetadata = "<x:xmpmeta>meta</x:xmpmeta>";

// One page whose /Note string, content stream and catalog /Metadata are
// what the tests look for after decryption.
inline std::string plain_document() {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
           "/Note (page note) >>");
  b.stream(4, "", kPageText);
  b.stream(5, "/Type /Metadata /Subtype /XML", kMetadata);
  b.trailer("/Root 1 0 R");
  return b.build();
}

// qpdf's output for `arguments` placed between --encrypt and the input file
// (passwords, key length, options, "--", then options of the whole run).
inline std::string qpdf_encrypted(const std::string& plain,
                                  const std::vector<std::string>& arguments) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", plain);
  std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto", "--encrypt"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back((dir / "in.pdf").string());
  argv.push_back((dir / "out.pdf").string());
  const testing::PeerResult r = testing::run_peer(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return testing::read_file(dir / "out.pdf");
}

// The filtered data qpdf shows for object `number` with `password`.
inline std::string qpdf_stream_data(const std::string& file, std::uint32_t number,
                                    const std::string& password) {
  testing::TempDir dir;
  testing::write_file(dir / "f.pdf", file);
  const testing::PeerResult r =
      testing::run_peer({"qpdf", "--show-object=" + std::to_string(number),
                         "--filtered-stream-data", "--password=" + password,
                         (dir / "f.pdf").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

inline std::shared_ptr<const ByteVector> shared_file(std::string_view bytes) {
  return std::make_shared<const ByteVector>(bytes.begin(), bytes.end());
}

inline Expected<Document, CosError> open_file(std::string_view bytes, Credential credential) {
  return open_document(shared_file(bytes), std::move(credential));
}

inline Credential password(std::string_view text) { return Credential::password(text); }

inline SharedObject resolve(const Document& d, const Object* value) {
  return value ? resolve_reference(d, *value) : make_shared_object(Object());
}

// The page's /Note, its content stream's decoded data and the catalog's
// decoded /Metadata, read through the document.
struct PageContent {
  std::string note;
  std::string contents;
  std::string metadata;
  std::uint32_t contents_number = 0;
};

inline std::string decoded(const Object& o) {
  if (!o.is_stream()) return "(not a stream)";
  auto bytes = decode_stream_data(o.stream(), 1 << 20);
  if (!bytes) return bytes.error().message();
  return std::string(bytes->begin(), bytes->end());
}

inline PageContent page_content(const Document& d) {
  PageContent out;
  const SharedObject catalog = resolve(d, d.trailer.find("Root"));
  if (!catalog->is_dictionary()) return out;
  const SharedObject pages = resolve(d, catalog->dictionary().find("Pages"));
  const Array* kids = pages->is_dictionary() ? pages->dictionary().find_array("Kids") : nullptr;
  if (!kids || kids->empty()) return out;
  const SharedObject page = resolve(d, &kids->front());
  if (!page->is_dictionary()) return out;
  if (const PdfString* note = page->dictionary().find_string("Note")) out.note = note->bytes;
  const Object* contents = page->dictionary().find("Contents");
  if (contents && contents->is_reference()) out.contents_number = contents->as_reference()->number;
  out.contents = decoded(*resolve(d, contents));
  out.metadata = decoded(*resolve(d, catalog->dictionary().find("Metadata")));
  return out;
}

inline std::string error_text(const Expected<Document, CosError>& opened) {
  return opened ? std::string("opened") : opened.error().message();
}

}  // namespace pdfdrell::cos::security_testing
