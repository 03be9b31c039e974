#include "engine/cos/document.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/indirect_object.h"
#include "engine/cos/lexer.h"
#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint32_t kLastNumber = std::numeric_limits<std::uint32_t>::max();

bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The bytes that may stand before an object number the search looks for.
bool separates_header(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

}  // namespace

const std::vector<std::uint64_t>& LazyEndstreamOffsets::get(ByteSpan file) const {
  std::call_once(once_, [&] { offsets_ = find_endstream_offsets(file); });
  return offsets_;
}

std::span<const std::uint64_t> LazyHeaderPositions::of(ByteSpan file, std::uint32_t number) const {
  std::call_once(once_, [&] {
    // Candidates are exactly where the decimal text of a number and a space
    // stand after a separator; only those that go on to "G obj" can ever be
    // read as an object, so only they are kept.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> hits;
    const std::size_t n = file.size();
    std::size_t p = 0;
    while (p < n) {
      if (!is_digit(file[p]) || (p > 0 && !separates_header(file[p - 1]))) {
        ++p;
        continue;
      }
      std::size_t q = p;
      std::uint64_t value = 0;
      bool fits = true;
      while (q < n && is_digit(file[q])) {
        value = value * 10 + (file[q] - '0');
        if (value > kLastNumber) fits = false, value = kLastNumber + 1ull;
        ++q;
      }
      const bool canonical = file[p] != '0' || q - p == 1;
      if (fits && canonical && q < n && file[q] == ' ') {
        Lexer lexer(file, q);
        lexer.skip_whitespace();
        if (!lexer.next_token().empty() && lexer.match_keyword("obj"))
          hits.emplace_back(static_cast<std::uint32_t>(value), p);
      }
      p = q;
    }
    std::sort(hits.begin(), hits.end());
    numbers_.reserve(hits.size());
    positions_.reserve(hits.size());
    for (const auto& [num, pos] : hits) {
      numbers_.push_back(num);
      positions_.push_back(pos);
    }
  });
  auto [lo, hi] = std::equal_range(numbers_.begin(), numbers_.end(), number);
  return std::span<const std::uint64_t>(positions_).subspan(
      static_cast<std::size_t>(lo - numbers_.begin()), static_cast<std::size_t>(hi - lo));
}

Document::Document()
    : file_bytes(std::make_shared<const ByteVector>()),
      endstream_offsets(std::make_shared<const LazyEndstreamOffsets>()),
      state_token(std::make_shared<const StateToken>()),
      xref_index(std::make_shared<const XrefIndex>(XrefIndex::empty())),
      revisions(std::make_shared<const std::vector<XrefRevision>>()),
      suspects(std::make_shared<const std::vector<XrefSuspect>>()),
      repair_map(std::make_shared<const RepairMap>()),
      warnings(std::make_shared<const std::vector<std::string>>()),
      object_cache(std::make_shared<detail::Guarded<ObjectCache>>()),
      stream_cache(std::make_shared<detail::Guarded<StreamCache>>()),
      unreadable(std::make_shared<detail::Guarded<UnreadableStore>>()),
      jbig2_globals_cache(std::make_shared<detail::Guarded<Jbig2GlobalsCache>>()),
      unencrypted_objects(std::make_shared<const std::set<std::uint32_t>>()),
      searched_numbers(std::make_shared<detail::Guarded<KeyedSet<std::uint32_t>>>()),
      header_positions(std::make_shared<const LazyHeaderPositions>()) {}

Document::~Document() = default;

Document Document::create() {
  Document d;
  const std::uint32_t pages = d.add_object(Dictionary{
      {names::Type, Object(names::Pages)}, {names::Kids, Object(Array{})}, {names::Count, 0}});
  const std::uint32_t catalog = d.add_object(
      Dictionary{{names::Type, Object(names::Catalog)}, {names::Pages, ObjectId{pages, 0}}});
  d.trailer.set(names::Root, ObjectId{catalog, 0});
  return d;
}

Document Document::blank(std::shared_ptr<const ByteVector> file, std::uint64_t limit) {
  Document d;
  if (file) d.file_bytes = std::move(file);
  d.decode_limit = limit;
  return d;
}

std::uint32_t Document::add_object(Dictionary dictionary) {
  const std::uint32_t number = next_object_number();
  objects.insert_or_assign(number,
                           ObjectEntry::live(0, make_shared_object(Object(std::move(dictionary)))));
  return number;
}

void Document::set_object(std::uint32_t number, std::uint16_t generation, Object object) {
  object = detach_stream_data(file_bytes.get(), std::move(object));
  store_entry(number, ObjectEntry::live(generation, make_shared_object(std::move(object))));
}

std::optional<ObjectEntry> Document::store_entry(std::uint32_t number, ObjectEntry entry) {
  std::optional<ObjectEntry> previous;
  auto [it, inserted] = objects.try_emplace(number, std::move(entry));
  if (!inserted) {
    previous = std::move(it->second);
    it->second = std::move(entry);
  }
  if (number >= next_number_hint) next_number_hint = number == kLastNumber ? kLastNumber : number + 1;
  return previous;
}

const ObjectEntry* Document::find_entry(std::uint32_t number) const {
  if (objects.empty()) return nullptr;
  auto it = objects.find(number);
  return it == objects.end() ? nullptr : &it->second;
}

std::uint32_t Document::next_object_number() {
  std::uint32_t candidate = next_number_hint;
  if (candidate == 0 || candidate == kLastNumber) candidate = 1;
  const ByteSpan bytes = file();
  // Every number up to 4294967294 being taken is the only way this would not
  // end; nothing a file can say makes that happen.
  while (objects.contains(candidate) ||
         xref_lookup(*xref_index, candidate, bytes).kind != XrefEntry::Kind::None) {
    candidate = candidate == kLastNumber - 1 ? 1 : candidate + 1;
  }
  next_number_hint = std::max(next_number_hint, candidate + 1);
  return candidate;
}

std::uint16_t Document::generation_of(std::uint32_t number) const {
  if (const ObjectEntry* e = find_entry(number)) return e->generation;
  const XrefEntry entry = xref_lookup(*xref_index, number, file());
  if (entry.kind == XrefEntry::Kind::Free || entry.kind == XrefEntry::Kind::InFile)
    return entry.generation;
  return 0;
}

void Document::push_warning(std::string text) {
  auto list = std::make_shared<std::vector<std::string>>();
  list->reserve(warnings->size() + 1);
  *list = *warnings;
  list->push_back(std::move(text));
  warnings = std::move(list);
}

DocumentFork Document::fork() const {
  DocumentFork f{clone(), 0};
  f.document.object_cache = std::make_shared<detail::Guarded<ObjectCache>>();
  f.document.stream_cache = std::make_shared<detail::Guarded<StreamCache>>();
  return f;
}

std::vector<std::uint64_t> Document::revision_end_offsets() const {
  std::vector<std::uint64_t> ends;
  const ByteSpan bytes = file();
  const std::string_view text = as_chars(bytes);
  const std::uint64_t length = bytes.size();
  for (const XrefRevision& revision : *revisions) {
    std::uint64_t start = revision.offset > std::numeric_limits<std::uint64_t>::max() - header_shift
                              ? std::numeric_limits<std::uint64_t>::max()
                              : revision.offset + header_shift;
    start = std::min(start, length);
    if (length - start < 5) continue;
    const std::size_t eof = text.find("%%EOF", static_cast<std::size_t>(start));
    if (eof == std::string_view::npos) continue;
    std::uint64_t end = eof + 5;
    auto line_end = [&](std::uint64_t at) {
      return at < length && (bytes[at] == '\r' || bytes[at] == '\n');
    };
    if (line_end(end)) {
      ++end;
      if (line_end(end)) ++end;
    }
    if (ends.empty() || end > ends.back()) ends.push_back(end);
  }
  return ends;
}

std::vector<std::uint32_t> Document::object_numbers() const {
  const std::vector<std::uint32_t> listed = xref_object_numbers(*xref_index, file());
  std::vector<std::uint32_t> out;
  out.reserve(listed.size() + objects.size());
  auto in = listed.begin();
  for (const auto& [number, entry] : objects) {
    while (in != listed.end() && *in < number) out.push_back(*in++);
    if (in != listed.end() && *in == number) ++in;
    if (!entry.is_deleted()) out.push_back(number);
  }
  out.insert(out.end(), in, listed.end());
  return out;
}

std::vector<std::uint32_t> Document::object_table_numbers() const {
  std::vector<std::uint32_t> out;
  out.reserve(objects.size());
  for (const auto& [number, entry] : objects) out.push_back(number);
  return out;
}

std::optional<ObjectId> Document::root_id() const { return trailer.find_reference(names::Root); }

ByteVector Document::file_id() const {
  const Object* id = trailer.find(names::ID);
  if (!id) return {};
  SharedObject array = resolve_reference(*this, *id);
  const Array* items = array->as_array();
  if (!items || items->empty()) return {};
  SharedObject first = resolve_reference(*this, items->front());
  const PdfString* s = first->as_string();
  if (!s) return {};
  return ByteVector(s->bytes.begin(), s->bytes.end());
}

const std::vector<std::uint64_t>& Document::endstream_offset_list() const {
  return endstream_offsets->get(file());
}

std::span<const std::uint64_t> Document::header_position_list(std::uint32_t number) const {
  return header_positions->of(file(), number);
}

}  // namespace pdfdrell::cos
