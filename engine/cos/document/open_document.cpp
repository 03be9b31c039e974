// open_document: the steps of reading a file into a document, in order.
#include <algorithm>
#include <limits>

#include "engine/base/utf8.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/document/repair.h"
#include "engine/cos/document/security.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/document/xref_chain.h"
#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint32_t kLastNumber = std::numeric_limits<std::uint32_t>::max();

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string trim_unicode_white_space(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Leading.
  while (begin < end) {
    const Utf8Char step = decode_utf8(text, begin);
    if (!is_unicode_white_space(step.code_point)) break;
    begin += step.length;
  }
  // Trailing: walk forward remembering where the last non-space character ended.
  std::size_t last = begin;
  for (std::size_t p = begin; p < end;) {
    const Utf8Char step = decode_utf8(text, p);
    p += step.length;
    if (!is_unicode_white_space(step.code_point)) last = p;
  }
  return text.substr(begin, last - begin);
}

// The version text after "%PDF-": three bytes, however they look.
std::string version_after_header(ByteSpan file, std::uint64_t header) {
  const std::size_t from = std::min<std::size_t>(header + 5, file.size());
  const std::size_t to = std::min<std::size_t>(header + 8, file.size());
  return trim_unicode_white_space(lossy_utf8(as_chars(file.subspan(from, to - from))));
}

bool index_lists_anything(const XrefIndex& index) {
  if (const XrefIndex::Merged* merged = index.as_merged()) return !merged->entries->empty();
  return index.as_lazy()->any_listed;
}

bool occurs_twice(ByteSpan file, std::string_view keyword) {
  auto first = find_bytes(file, keyword, 0, file.size());
  return first && find_bytes(file, keyword, *first + 1, file.size());
}

// A single revision whose catalog has no page tree, in a file that holds
// more than one startxref: an update written without /Prev.
bool lost_earlier_revisions(const Document& d) {
  const auto root = d.root_id();
  if (!root) return false;
  auto object = load_object(d, root->number, root->generation);
  if (!object || !(*object)->is_dictionary()) return false;
  const Object* pages = (*object)->dictionary().find(names::Pages);
  if (pages && resolve_reference(d, *pages)->is_dictionary()) return false;
  return occurs_twice(d.file(), "startxref");
}

// Runs the encryption reading with the document's warnings in their place
// among the opening's.
Expected<void, CosError> read_encryption(Document& d, std::vector<std::string>& warnings,
                                         const Credential& credential) {
  const Object* encrypt = d.trailer.find(names::Encrypt);
  if (!encrypt) return {};
  d.warnings = std::make_shared<const std::vector<std::string>>(std::move(warnings));
  auto result = parse_encrypt_dictionary(d, *encrypt, credential);
  warnings = *d.warnings;
  return result;
}

void check_lazy_generations(const Document& d, const XrefIndex::Lazy& lazy,
                            std::vector<std::string>& warnings) {
  const ByteSpan file = d.file();
  KeyedSet<std::uint32_t> reported;
  std::vector<std::uint32_t> numbers;
  auto check_section = [&](const XrefSection& section) {
    numbers.clear();
    xref_section_numbers(section, numbers);
    for (std::uint32_t n : numbers) {
      const XrefEntry entry = xref_section_row(section, n, file);
      if (entry.is_none()) continue;
      if (!check_header_generation(file, d.header_shift, n, entry, reported, warnings)) return false;
    }
    return true;
  };
  for (const XrefSectionPair& pair : lazy.sections) {
    if (!check_section(pair.main)) return;
    if (pair.hybrid && !check_section(*pair.hybrid)) return;
  }
}

// /Size as a count: an Integer or a finite whole Real; anything else is 0.
std::int64_t trailer_size(const Dictionary& trailer) {
  const Object* size = trailer.find(names::Size);
  if (!size) return 0;
  if (auto i = size->as_integer()) return *i;
  if (auto r = size->as_real()) return whole_real_to_integer(*r).value_or(0);
  return 0;
}

}  // namespace

Expected<Document, CosError> open_document(std::shared_ptr<const ByteVector> file_bytes,
                                           Credential credential, std::uint64_t decode_limit) {
  if (!file_bytes) file_bytes = std::make_shared<const ByteVector>();
  const ByteSpan file(*file_bytes);
  std::vector<std::string> warnings;

  Document d = Document::blank(file_bytes, std::min(decode_limit, kFullDecodeLimit));
  if (auto header = find_bytes(file, "%PDF-", 0, 1024)) {
    d.header_shift = *header;
    d.version = version_after_header(file, *header);
  } else if (find_bytes(file, " obj", 0, 4096)) {
    d.version = "1.4";
    warnings.push_back("the %PDF- header is missing; reading the file as PDF 1.4");
  } else {
    return make_unexpected(CosError::not_pdf());
  }

  bool rebuild = false;
  auto chain = read_xref_chain(d, warnings);
  if (!chain) {
    warnings.push_back("cross-reference data unreadable (" + chain.error().message() +
                       "); rebuilding from object headers");
    rebuild = true;
  } else {
    d.trailer = std::move(chain->trailer);
    d.revisions = std::make_shared<const std::vector<XrefRevision>>(std::move(chain->revisions));
    d.xref_index = std::make_shared<const XrefIndex>(std::move(chain->index));
    d.suspects = std::make_shared<const std::vector<XrefSuspect>>(std::move(chain->suspects));

    bool locate = false;
    for (const XrefSuspect& s : *d.suspects) {
      if (xref_lookup(*d.xref_index, s.object_number, file).is_none()) {
        locate = true;
        break;
      }
    }
    if (!locate) locate = xref_lookup(*d.xref_index, 0, file).is_in_file();
    if (locate) locate_left_out_objects(d, warnings);

    // Encryption must be known before the catalog can be read.
    if (auto read = read_encryption(d, warnings, credential); !read)
      return make_unexpected(std::move(read.error()));

    if (catalog_score(d, 0, d.trailer).first != 1) {
      if (index_lists_anything(*d.xref_index))
        warnings.push_back(
            "cross-reference data does not lead to a valid catalog; rebuilding from object "
            "headers");
      rebuild = true;
    } else if (d.revisions->size() == 1 && lost_earlier_revisions(d)) {
      warnings.push_back(
          "the file's last update has no /Prev link to its earlier revisions, so their objects "
          "(the page tree among them) are unreachable through the cross-reference chain; "
          "rebuilding from object headers");
      rebuild = true;
    }
  }

  if (rebuild) {
    const std::vector<std::string> before_rebuild = warnings;
    if (auto rebuilt = rebuild_from_object_headers(d, warnings); !rebuilt)
      return make_unexpected(std::move(rebuilt.error()));
    // Object streams are cipher text until the file key is known, so the
    // rebuild of an encrypted file could not list their members: with the
    // recovered trailer's encryption read, the index is rebuilt once more.
    const Object* encrypt = d.trailer.find(names::Encrypt);
    if (!d.read_security && encrypt) {
      const Object stated = *encrypt;
      if (auto read = parse_encrypt_dictionary(d, stated, credential); !read)
        return make_unexpected(std::move(read.error()));
      if (d.read_security) {
        warnings = before_rebuild;
        if (auto again = rebuild_from_object_headers(d, warnings); !again)
          return make_unexpected(std::move(again.error()));
      } else {
        // A dangling /Encrypt is reported where the reading after a rebuild
        // reports it.
        d.trailer.set(names::Encrypt, stated);
      }
    }
  }

  if (const XrefIndex::Lazy* lazy = d.xref_index->as_lazy()) {
    check_lazy_generations(d, *lazy, warnings);
  } else if (const auto& notes = d.xref_index->as_merged()->generation_notes) {
    warnings.insert(warnings.end(), notes->begin(), notes->end());
  }
  d.warnings = std::make_shared<const std::vector<std::string>>(std::move(warnings));

  if (rebuild) {
    if (const Object* encrypt = d.trailer.find(names::Encrypt)) {
      if (auto read = parse_encrypt_dictionary(d, *encrypt, credential); !read)
        return make_unexpected(std::move(read.error()));
    }
  }

  std::uint32_t highest = 0;
  if (const XrefIndex::Merged* merged = d.xref_index->as_merged()) {
    if (merged->entries->contains(kLastNumber)) {
      XrefEntryMap entries = *merged->entries;
      entries.erase(kLastNumber);
      std::vector<std::string> notes;
      if (merged->generation_notes) notes = *merged->generation_notes;
      d.xref_index =
          std::make_shared<const XrefIndex>(XrefIndex::merged(std::move(entries), std::move(notes)));
      d.push_warning("skipped exhausted xref object number 4294967295");
    }
    const auto& entries = *d.xref_index->as_merged()->entries;
    if (!entries.empty()) highest = entries.rbegin()->first;
  } else {
    highest = d.xref_index->as_lazy()->highest_listed;
  }

  std::int64_t size = std::max<std::int64_t>(trailer_size(d.trailer), 0);
  if (size >= kLastNumber) {
    d.push_warning("exhausted trailer /Size; new objects use unused object numbers");
    size = kLastNumber;
  }
  const std::uint32_t after_highest = highest == kLastNumber ? kLastNumber : highest + 1;
  d.next_number_hint = std::max(static_cast<std::uint32_t>(size), after_highest);
  return d;
}

}  // namespace pdfdrell::cos
