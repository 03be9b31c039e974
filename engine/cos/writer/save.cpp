#include "engine/cos/writer/save.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/cos/document.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/writer/xref_output.h"

namespace pdfdrell::cos {
namespace {

bool listed_in_use(const Document& d, std::uint32_t number) {
  return d.xref_index && xref_lookup(*d.xref_index, number, d.file()).is_in_use();
}

// New objects (not in use in the file) that neither the trailer nor a changed
// object of the file reaches, directly or through other new objects.
KeyedSet<std::uint32_t> unreached_new_objects(const Document& d) {
  KeyedSet<std::uint32_t> fresh;
  std::deque<ObjectId> work;
  for (const auto& [number, entry] : d.objects) {
    if (entry.is_deleted()) continue;
    if (listed_in_use(d, number)) {
      if (entry.object) entry.object->collect_references(work);
    } else {
      fresh.insert(number);
    }
  }
  for (const DictionaryEntry& e : d.trailer) e.value.collect_references(work);
  while (!work.empty() && !fresh.empty()) {
    const ObjectId id = work.front();
    work.pop_front();
    if (fresh.erase(id.number) == 0) continue;
    const ObjectEntry* entry = d.find_entry(id.number);
    if (entry && entry->object) entry->object->collect_references(work);
  }
  return fresh;
}

// The larger of the hint and the old /Size (an Integer, or a finite whole
// Real), within 0 to 4294967295.
std::uint32_t update_size(const Document& d) {
  std::int64_t old_size = 0;
  if (const Object* size = d.trailer.find(names::Size)) {
    if (auto i = size->as_integer()) {
      old_size = *i;
    } else if (auto r = size->as_real(); r && std::isfinite(*r) && *r == std::trunc(*r)) {
      old_size = whole_real_to_integer(*r).value_or(0);
    }
  }
  old_size = std::clamp<std::int64_t>(old_size, 0, 4294967295);
  return std::max(d.next_number_hint, static_cast<std::uint32_t>(old_size));
}

// Appends one update to the file's bytes; the caller made sure the file has
// revisions to append to.
ByteVector write_incremental_update(const Document& original, const SaveOptions& options) {
  Document copy = original.clone();
  apply_mod_date(copy, options);
  const Document& d = copy;

  const ByteSpan file = d.file();
  const bool line_feed = file.empty() || (file.back() != '\r' && file.back() != '\n');
  const XrefRevision newest = d.revisions->back();
  std::uint64_t base = file.size() + (line_feed ? 1 : 0);
  if (newest.shifted) base -= std::min(base, d.header_shift);

  ByteVector out;
  out.reserve(file.size() + 4096);
  out.insert(out.end(), file.begin(), file.end());
  if (line_feed) out.push_back('\n');
  // Offsets are base + position within the update. Writing into the one
  // buffer that already holds the file, that is out.size() plus this delta,
  // in wrapping arithmetic (the delta is negative when the file's offsets
  // count from a shifted header).
  const std::uint64_t delta = base - static_cast<std::uint64_t>(out.size());

  KeyedSet<std::uint32_t> pruned;
  if (options.prune_new_objects) pruned = unreached_new_objects(d);

  XrefEntries entries;
  entries.reserve(d.objects.size() + 1);
  for (const auto& [number, entry] : d.objects) {
    if (entry.is_deleted()) {
      entries.set(number, XrefEntry::free(entry.generation));
      continue;
    }
    if (pruned.contains(number)) {
      entries.set(number, XrefEntry::free(entry.generation));
      continue;
    }
    entries.set(number, XrefEntry::in_file(out.size() + delta, entry.generation));
    SharedObject stored = encrypt_for_write(d, number, number, entry.generation, entry.object);
    write_indirect_object(number, entry.generation, stored ? *stored : Object(), out);
  }

  Dictionary trailer = d.trailer.clone();
  if (!d.read_security) ensure_file_id(trailer, options.id_seed, file);
  trailer.set(names::Prev, Object(static_cast<std::int64_t>(newest.offset)));
  const std::uint32_t size = update_size(d);
  if (newest.is_stream) {
    write_xref_stream(out, delta, trailer, entries, size);
  } else {
    trailer.set(names::Size, Object(static_cast<std::int64_t>(size)));
    const std::uint64_t xref_offset = out.size() + delta;
    write_xref_table(entries, false, out);
    write_trailer_keyword(out);
    write_dictionary(trailer, out);
    write_startxref(xref_offset, out);
  }
  return out;
}

}  // namespace

bool needs_full_rewrite(const Document& document) {
  if (document.needs_rewrite) return true;
  return std::any_of(document.objects.begin(), document.objects.end(), [](const auto& item) {
    return item.second.kind == ObjectEntry::Kind::Mismatched;
  });
}

Expected<ByteVector, CosError> save_document(const Document& document, const SaveOptions& options) {
  if (document.read_only()) return make_unexpected(CosError::read_only());
  if (auto checked = check_embedded_file_security(document); !checked) {
    return make_unexpected(checked.error());
  }
  const bool incremental = document.revisions && !document.revisions->empty() &&
                           !document.security_changed && !needs_full_rewrite(document);
  if (!incremental) return write_document(document, options);
  return write_incremental_update(document, options);
}

}  // namespace pdfdrell::cos
