#include "engine/cos/document/repair.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "engine/cos/detail/decimal.h"
#include "engine/cos/document/object_stream.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/indirect_object.h"
#include "engine/cos/lexer.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// The trailer keys that describe a cross-reference section, not the document.
constexpr std::string_view kSectionKeys[] = {"Prev",  "XRefStm", "Type",        "W",
                                             "Index", "Filter",  "DecodeParms", "Length"};

bool precedes_header(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20 || b == '>';
}

// The last header of each number wins.
RepairMap header_map(const std::vector<ObjectHeaderHit>& hits) {
  RepairMap map;
  for (const ObjectHeaderHit& h : hits) map.insert_or_assign(h.number, RepairLocation{h.offset, h.generation});
  return map;
}

// Object counts of tables that start "xref 0 C" with object 0 in use: such a
// table was probably written with its numbers shifted by one, and the objects
// it leaves out at its end are taken from their headers.
std::set<std::uint32_t> shifted_table_counts(const Document& d) {
  std::set<std::uint32_t> counts;
  const ByteSpan file = d.file();
  for (const XrefRevision& revision : *d.revisions) {
    if (revision.is_stream) continue;
    std::uint64_t position = revision.offset;
    if (revision.shifted)
      position = position > kMax64 - d.header_shift ? kMax64 : position + d.header_shift;
    position = std::min<std::uint64_t>(position, file.size());
    Lexer lexer(file, static_cast<std::size_t>(position));
    if (!lexer.match_keyword("xref")) continue;
    lexer.reset_object_count();
    auto first = parse_object(lexer, 0);
    if (!first || first->as_integer() != 0) continue;
    lexer.reset_object_count();
    auto count = parse_object(lexer, 0);
    if (!count || !count->is_integer()) continue;
    lexer.skip_whitespace();
    auto offset = detail::parse_unsigned_decimal(lexer.next_token());
    if (!offset || *offset == 0) continue;
    lexer.skip_whitespace();
    lexer.next_token();
    lexer.skip_whitespace();
    if (lexer.next_token() != "n") continue;
    const std::int64_t c = *count->as_integer();
    if (c >= 1 && c <= std::numeric_limits<std::uint32_t>::max())
      counts.insert(static_cast<std::uint32_t>(c));
  }
  return counts;
}

// Every number the index lists with its entry, free ones included.
XrefEntryMap index_entries(const XrefIndex& index, ByteSpan file) {
  if (const XrefIndex::Merged* merged = index.as_merged()) return *merged->entries;
  XrefEntryMap out;
  std::vector<std::uint32_t> numbers;
  for (const XrefSectionPair& pair : index.as_lazy()->sections) {
    xref_section_numbers(pair.main, numbers);
    if (pair.hybrid) xref_section_numbers(*pair.hybrid, numbers);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (std::uint32_t n : numbers) {
    const XrefEntry entry = xref_lookup(index, n, file);
    if (!entry.is_none()) out.emplace_hint(out.end(), n, entry);
  }
  return out;
}

Expected<void, CosError> clear_object_cache(Document& d) {
  auto cache = d.object_cache->lock();
  if (!cache) return make_unexpected(CosError::lock_poisoned());
  (*cache)->clear();
  return {};
}

struct TrailerCandidate {
  Dictionary dictionary;
  std::uint8_t score = 2;
  std::uint64_t position = 0;
};

// Higher score wins, then the later position; score 2 never.
void consider(const Document& d, std::optional<TrailerCandidate>& best, Dictionary dictionary,
              std::uint64_t position) {
  auto [score, at] = catalog_score(d, position, dictionary);
  if (score == 2) return;
  if (best && (score < best->score || (score == best->score && at < best->position))) return;
  best = TrailerCandidate{std::move(dictionary), score, at};
}

}  // namespace

std::vector<ObjectHeaderHit> scan_object_headers(ByteSpan file) {
  std::vector<ObjectHeaderHit> hits;
  const std::size_t n = file.size();
  std::size_t i = 0;
  while (i < n) {
    if (file[i] < '0' || file[i] > '9' || (i > 0 && !precedes_header(file[i - 1]))) {
      ++i;
      continue;
    }
    Lexer lexer(file, i);
    const std::string_view number = lexer.next_token();
    lexer.skip_whitespace();
    const std::string_view generation = lexer.next_token();
    if (!detail::all_digits(number) || !detail::all_digits(generation) ||
        !lexer.match_keyword("obj")) {
      ++i;
      continue;
    }
    const std::size_t end = lexer.position();
    if (auto value = detail::parse_unsigned_decimal(number, std::numeric_limits<std::uint32_t>::max())) {
      const auto g = detail::parse_unsigned_decimal(generation, 0xFFFF);
      hits.push_back({i, static_cast<std::uint32_t>(*value),
                      static_cast<std::uint16_t>(g.value_or(0)), end});
    }
    i = end;
  }
  return hits;
}

void locate_left_out_objects(Document& d, std::vector<std::string>& warnings) {
  const ByteSpan file = d.file();
  auto headers = std::make_shared<const RepairMap>(header_map(scan_object_headers(file)));
  XrefEntryMap entries = index_entries(*d.xref_index, file);

  std::set<std::uint32_t> named;
  if (xref_lookup(*d.xref_index, 0, file).is_in_file()) named = shifted_table_counts(d);
  for (const XrefSuspect& s : *d.suspects) named.insert(s.object_number);

  std::uint64_t added = 0;
  for (const auto& [number, location] : *headers) {
    if (number == 0 || entries.contains(number) || !named.contains(number)) continue;
    entries.emplace(number, XrefEntry::in_file(location.offset, location.generation));
    ++added;
  }
  if (added > 0) {
    warnings.push_back("the cross-reference data leaves out " + std::to_string(added) +
                       " objects the file contains; located them by their object headers");
    // The generation notes of a merged index stay: they are still true.
    std::vector<std::string> notes;
    if (const XrefIndex::Merged* merged = d.xref_index->as_merged(); merged && merged->generation_notes)
      notes = *merged->generation_notes;
    d.xref_index = std::make_shared<const XrefIndex>(XrefIndex::merged(std::move(entries), std::move(notes)));
  }
  d.repair_map = std::move(headers);
}

Expected<void, CosError> rebuild_from_object_headers(Document& d,
                                                     std::vector<std::string>& warnings) {
  const ByteSpan file = d.file();
  const std::uint64_t length = file.size();
  const std::vector<ObjectHeaderHit> hits = scan_object_headers(file);

  std::vector<std::uint64_t> xref_names;
  for (auto at = find_bytes(file, "/XRef", 0, length); at; at = find_bytes(file, "/XRef", *at + 1, length))
    xref_names.push_back(*at);

  XrefEntryMap entries;
  std::vector<std::uint32_t> numbers;
  std::vector<std::uint64_t> stream_candidates;
  for (const ObjectHeaderHit& h : hits) {
    entries.insert_or_assign(h.number, XrefEntry::in_file(h.offset, h.generation));
    numbers.push_back(h.number);
    auto name = std::lower_bound(xref_names.begin(), xref_names.end(), h.end);
    const std::uint64_t window_end = std::min(h.end > kMax64 - 1024 ? kMax64 : h.end + 1024, length);
    if (name != xref_names.end() && *name + 5 <= window_end) stream_candidates.push_back(h.offset);
  }
  if (entries.empty()) return make_unexpected(CosError::syntax("no objects found", 0));

  d.xref_index = std::make_shared<const XrefIndex>(XrefIndex::merged(entries));
  if (auto cleared = clear_object_cache(d); !cleared) return cleared;
  // Streams decoded through the old index may not be the objects the new one
  // names.
  if (auto streams = d.stream_cache->lock()) (*streams)->keep_only(std::nullopt);
  if (auto store = d.unreadable->lock()) **store = UnreadableStore();

  for (std::uint32_t n : numbers) {
    auto object = load_object_checked(d, n);
    if (!object || !(*object)->is_stream() ||
        !(*object)->stream().dict.find(names::Type) ||
        !(*object)->stream().dict.find(names::Type)->is_name(names::ObjStm))
      continue;
    auto stream = load_object_stream(d, n);
    if (!stream) continue;
    const auto& members = (*stream)->entries;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].valid)
        entries.try_emplace(members[i].number,
                            XrefEntry::in_object_stream(n, static_cast<std::uint32_t>(i)));
    }
  }
  const std::size_t found = entries.size();
  d.xref_index = std::make_shared<const XrefIndex>(XrefIndex::merged(std::move(entries)));
  if (auto cleared = clear_object_cache(d); !cleared) return cleared;
  if (auto streams = d.stream_cache->lock()) (*streams)->keep_only(std::nullopt);

  std::optional<TrailerCandidate> best;
  for (auto at = find_bytes(file, "trailer", 0, length); at;
       at = find_bytes(file, "trailer", *at + 7, length)) {
    Lexer lexer(file, static_cast<std::size_t>(*at + 7));
    auto parsed = parse_object(lexer, 0);
    if (parsed && parsed->is_dictionary()) consider(d, best, std::move(parsed->dictionary()), *at);
  }
  std::sort(stream_candidates.begin(), stream_candidates.end());
  for (std::uint64_t offset : stream_candidates) {
    if (best && best->score == 1 && offset < best->position) continue;
    auto read = read_indirect_object(file, &d.file_bytes, offset, LengthResolver::declining(),
                                     &d.endstream_offset_list());
    if (!read || !read->object.is_stream()) continue;
    Dictionary& dict = read->object.stream().dict;
    if (const Object* type = dict.find(names::Type); type && type->is_name(names::XRef))
      consider(d, best, std::move(dict), offset);
  }

  Dictionary trailer;
  if (best) {
    trailer = std::move(best->dictionary);
  } else {
    std::optional<std::uint32_t> catalog;
    for (std::uint32_t n : xref_object_numbers(*d.xref_index, file)) {
      auto object = load_object_checked(d, n);
      if (!object || !(*object)->is_dictionary()) continue;
      const Object* type = (*object)->dictionary().find(names::Type);
      if (type && type->is_name(names::Catalog)) {
        catalog = n;
        break;
      }
    }
    if (!catalog) return make_unexpected(CosError::syntax("no document catalog found", 0));
    trailer.set(names::Root, ObjectId{*catalog, d.generation_of(*catalog)});
  }
  for (std::string_view key : kSectionKeys) trailer.remove(key);
  d.trailer = std::move(trailer);
  d.revisions = std::make_shared<const std::vector<XrefRevision>>();
  warnings.push_back("rebuilt cross-reference index from " + std::to_string(found) +
                     " object headers");
  return {};
}

}  // namespace pdfdrell::cos
