#include "engine/cos/document/xref_chain.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "engine/cos/document.h"
#include "engine/cos/indirect_object.h"
#include "engine/cos/lexer.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos {

namespace {

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) noexcept {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::string decimal(std::uint64_t v) { return std::to_string(v); }

// The offset of the last section, from the last "startxref" in the final
// 4096 bytes.
Expected<std::uint64_t, CosError> find_startxref(ByteSpan file) {
  static constexpr std::string_view kKeyword = "startxref";
  const std::uint64_t length = file.size();
  if (length < kKeyword.size()) return make_unexpected(CosError::syntax("no startxref", length));
  const std::uint64_t lowest = length > kStartxrefWindow ? length - kStartxrefWindow : 0;
  for (std::uint64_t p = length - kKeyword.size() + 1; p-- > lowest;) {
    if (std::memcmp(file.data() + p, kKeyword.data(), kKeyword.size()) != 0) continue;
    Lexer lx(file, static_cast<std::size_t>(p + kKeyword.size()));
    auto value = parse_object(lx, 0);
    if (!value || !value->is_integer() || *value->as_integer() < 0) {
      return make_unexpected(CosError::syntax("bad startxref value", p));
    }
    return static_cast<std::uint64_t>(*value->as_integer());
  }
  return make_unexpected(CosError::syntax("no startxref", length));
}

void strip_xref_keys(Dictionary& trailer) {
  for (std::string_view key : {names::Prev.bytes(), names::XRefStm.bytes(), names::Type.bytes(),
                               names::W.bytes(), names::Index.bytes(), names::Filter.bytes(),
                               names::DecodeParms.bytes(), names::Length.bytes()}) {
    trailer.remove(key);
  }
}

// /XRefStm when it is a non-negative integer (or a whole real).
std::optional<std::uint64_t> xrefstm_offset(const Dictionary& trailer) {
  auto v = trailer.find_integer(names::XRefStm);
  if (!v || *v < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

// Where /Prev leads: the next chain offset, or the end of the chain.
// `lookup` gives what the chain read so far says about an object number.
template <class Lookup>
std::optional<std::uint64_t> prev_offset(const XrefReaderState& state, const Dictionary& trailer,
                                         std::uint64_t section_offset, Lookup lookup,
                                         std::vector<std::string>& warnings) {
  const Object* prev = trailer.find(names::Prev);
  if (!prev) return std::nullopt;
  if (auto v = prev->as_integer(); v && *v >= 0) return static_cast<std::uint64_t>(*v);
  if (auto id = prev->as_reference()) {
    const std::string head = "the trailer at " + decimal(section_offset) +
                             " gives /Prev as the reference " + id->to_string() + "; ";
    const XrefEntry entry = lookup(id->number);
    if (entry.is_in_file() && entry.generation == id->generation) {
      auto held = read_indirect_object(state.file, nullptr, entry.offset);
      if (held && held->number == id->number && held->generation == id->generation) {
        if (auto v = held->object.as_integer(); v && *v >= 0) {
          warnings.push_back(head + "reading the offset " + decimal(static_cast<std::uint64_t>(*v)) +
                             " it holds");
          return static_cast<std::uint64_t>(*v);
        }
      }
    }
    warnings.push_back(head + "reading it as offset " + decimal(id->number));
    return id->number;
  }
  warnings.push_back("the trailer at " + decimal(section_offset) +
                     " has a /Prev that is not an offset; the sections before it are unreachable");
  return std::nullopt;
}

// Records a chain offset; false (with the warning) when the chain loops or
// grows past its limit.
bool visit(KeyedSet<std::uint64_t>& visited, std::uint64_t offset,
           std::vector<std::string>& warnings) {
  if (!visited.insert(offset).second || visited.size() > kMaxChainSections) {
    warnings.push_back("cross-reference chain loops at offset " + decimal(offset) + "; stopped");
    return false;
  }
  return true;
}

std::string retry_warning(std::uint64_t offset, const CosError& error) {
  return "xref at " + decimal(offset) + " unreadable (" + error.message() +
         "); retrying relative to the header";
}

std::string hybrid_unreadable_warning(std::uint64_t offset, const CosError& error) {
  return "hybrid /XRefStm at " + decimal(offset) + " unreadable: " + error.message();
}

// ---- the lazy pass -------------------------------------------------------------

// Nothing when the pass is abandoned or not accepted; its warnings then go.
std::optional<XrefChain> read_lazily(const XrefReaderState& state,
                                     std::vector<std::string>& caller_warnings) {
  auto start = find_startxref(state.file);
  if (!start) return std::nullopt;
  std::vector<std::string> warnings;
  KeyedSet<std::uint64_t> visited;
  std::vector<XrefSectionPair> sections;
  std::vector<XrefRevision> revisions;
  std::optional<Dictionary> trailer;
  std::uint64_t rows = 0;
  std::uint64_t bytes = 0;
  auto within_limits = [&](const XrefSection& s) {
    rows = add_sat(rows, s.row_count);
    bytes = add_sat(bytes, s.is_stream() ? s.stream_rows->size() : 0);
    return rows <= kLazyRowLimit && bytes <= kLazyStreamBytesLimit;
  };

  std::optional<std::uint64_t> next = *start;
  while (next) {
    const std::uint64_t offset = *next;
    if (!visit(visited, offset, warnings)) break;
    bool shifted = false;
    auto read = read_xref_section(state, offset);
    if (!read) {
      if (state.header_shift == 0) return std::nullopt;
      warnings.push_back(retry_warning(offset, read.error()));
      read = read_xref_section(state, add_sat(offset, state.header_shift));
      if (!read) return std::nullopt;
      shifted = true;
    }
    if (!*read) return std::nullopt;
    LazyXrefSection& section = **read;
    revisions.push_back({offset, section.is_stream, shifted});
    if (section.section.starts_from_zero) {
      warnings.push_back("xref subsection at " + decimal(offset) +
                         " is numbered from 1 but begins with object 0's entry; read from 0");
    }
    if (!within_limits(section.section)) return std::nullopt;

    XrefSectionPair pair{std::move(section.section), std::nullopt};
    if (auto x = xrefstm_offset(section.trailer)) {
      auto hybrid = read_xref_section(state, *x);
      if (!hybrid) {
        warnings.push_back(hybrid_unreadable_warning(*x, hybrid.error()));
      } else if (!*hybrid) {
        return std::nullopt;
      } else {
        XrefSection& h = (**hybrid).section;
        if (!within_limits(h)) return std::nullopt;
        // A hybrid stream that contradicts its table is damage the lazy
        // index cannot represent; the full pass sorts it out.
        std::vector<std::uint32_t> numbers;
        xref_section_numbers(h, numbers);
        for (std::uint32_t n : numbers) {
          const XrefEntry main_row = xref_section_row(pair.main, n, state.file);
          if (main_row.is_in_use() && xref_section_row(h, n, state.file) != main_row) {
            return std::nullopt;
          }
        }
        pair.hybrid = std::move(h);
      }
    }
    sections.push_back(std::move(pair));
    next = prev_offset(
        state, section.trailer, offset,
        [&](std::uint32_t n) { return xref_lookup_sections(sections, n, state.file); }, warnings);
    if (!trailer) trailer = std::move(section.trailer);
  }

  std::reverse(revisions.begin(), revisions.end());
  if (!trailer) return std::nullopt;
  strip_xref_keys(*trailer);
  XrefIndex index = XrefIndex::lazy(std::move(sections));
  const std::int64_t size = trailer->find_integer(names::Size).value_or(0);
  if (size < 1 || size > std::int64_t{UINT32_MAX} ||
      static_cast<std::uint64_t>(size) <= index.as_lazy()->highest_listed) {
    return std::nullopt;
  }
  caller_warnings.insert(caller_warnings.end(), std::make_move_iterator(warnings.begin()),
                         std::make_move_iterator(warnings.end()));
  return XrefChain{std::move(*trailer), std::move(revisions), std::move(index), {}};
}

// ---- the full pass -------------------------------------------------------------

struct StoredHybrid {
  bool readable = false;
  XrefEntryMap entries;
};

class FullReader {
 public:
  FullReader(const XrefReaderState& state, std::vector<std::string>& warnings)
      : state_(state), warnings_(warnings) {}

  Expected<XrefChain, CosError> read() {
    auto start = find_startxref(state_.file);
    if (!start) return make_unexpected(std::move(start.error()));
    std::optional<std::uint64_t> next = *start;
    while (next) {
      const std::uint64_t offset = *next;
      if (!visit(visited_, offset, warnings_)) break;
      auto trailer = read_section(offset);
      if (!trailer) return make_unexpected(std::move(trailer.error()));
      next = prev_offset(
          state_, *trailer, offset,
          [&](std::uint32_t n) {
            auto it = merged_.find(n);
            return it == merged_.end() ? XrefEntry::none() : it->second;
          },
          warnings_);
      if (!trailer_) trailer_ = std::move(*trailer);
    }
    std::reverse(revisions_.begin(), revisions_.end());
    if (!trailer_) return make_unexpected(CosError::syntax("no trailer", 0));
    strip_xref_keys(*trailer_);
    return XrefChain{std::move(*trailer_), std::move(revisions_),
                     XrefIndex::merged(std::move(merged_), std::move(notes_)),
                     std::move(suspects_)};
  }

 private:
  // Reads the section at `offset` into the merged map; its trailer.
  Expected<Dictionary, CosError> read_section(std::uint64_t offset) {
    XrefEntryMap section;
    std::vector<std::uint32_t> section_suspects;
    const std::uint64_t rows_before = row_counter_;
    bool shifted = false;
    auto read = merge_xref_section(state_, offset, section, section_suspects, row_counter_, warnings_);
    if (!read) {
      if (state_.header_shift == 0) {
        if (!revisions_.empty()) {
          warnings_.push_back("older cross-reference section at " + decimal(offset) +
                              " is unreadable: " + read.error().message());
        }
        return make_unexpected(std::move(read.error()));
      }
      warnings_.push_back(retry_warning(offset, read.error()));
      section.clear();
      section_suspects.clear();
      row_counter_ = rows_before;
      read = merge_xref_section(state_, add_sat(offset, state_.header_shift), section,
                                section_suspects, row_counter_, warnings_);
      if (!read) return make_unexpected(std::move(read.error()));
      shifted = true;
    }
    revisions_.push_back({offset, read->is_stream, shifted});
    check_generations(section);
    if (auto x = xrefstm_offset(read->trailer)) merge_hybrid(offset, *x, section, section_suspects);
    if (row_counter_ > kMaxChainRows) {
      return make_unexpected(CosError::syntax(
          "cross-reference chain lists more than " + decimal(kMaxChainRows) + " entries", offset));
    }
    for (std::uint32_t n : section_suspects) suspects_.push_back({offset, n});
    // Numbers already present come from newer sections and win.
    merged_.merge(section);
    return std::move(read->trailer);
  }

  void check_generations(const XrefEntryMap& entries) {
    if (!checking_) return;
    for (const auto& [number, entry] : entries) {
      if (!check_header_generation(state_.file, state_.header_shift, number, entry, reported_, notes_)) {
        checking_ = false;
        return;
      }
    }
  }

  void merge_hybrid(std::uint64_t offset, std::uint64_t x, XrefEntryMap& section,
                    std::vector<std::uint32_t>& section_suspects) {
    if (auto stored = hybrids_.find(x); stored != hybrids_.end()) {
      if (named_again_.insert(x).second) {
        warnings_.push_back("hybrid /XRefStm at " + decimal(x) + " named again by the section at " +
                            decimal(offset) + "; read once");
      }
      if (!stored->second.readable) return;
      for (const auto& [number, entry] : section) {
        if (entry.is_free()) continue;
        auto h = stored->second.entries.find(number);
        if (h != stored->second.entries.end() && h->second != entry) section_suspects.push_back(number);
      }
      return;
    }
    XrefEntryMap hybrid;
    auto read = merge_xref_section(state_, x, hybrid, section_suspects, row_counter_, warnings_);
    if (!read) {
      warnings_.push_back(hybrid_unreadable_warning(x, read.error()));
      hybrids_.emplace(x, StoredHybrid{false, {}});
      return;
    }
    check_generations(hybrid);
    for (const auto& [number, entry] : hybrid) {
      auto [it, inserted] = section.try_emplace(number, entry);
      if (inserted) continue;
      if (it->second.is_free()) {
        it->second = entry;
      } else if (it->second != entry) {
        section_suspects.push_back(number);
      }
    }
    if (stored_entries_ + hybrid.size() < kMaxStoredHybridEntries) {
      stored_entries_ += hybrid.size();
      hybrids_.emplace(x, StoredHybrid{true, std::move(hybrid)});
    }
  }

  const XrefReaderState& state_;
  std::vector<std::string>& warnings_;
  KeyedSet<std::uint64_t> visited_;
  XrefEntryMap merged_;
  std::vector<XrefRevision> revisions_;
  std::vector<XrefSuspect> suspects_;
  std::vector<std::string> notes_;
  KeyedSet<std::uint32_t> reported_;
  std::map<std::uint64_t, StoredHybrid> hybrids_;
  KeyedSet<std::uint64_t> named_again_;
  std::uint64_t stored_entries_ = 0;
  std::uint64_t row_counter_ = 0;
  bool checking_ = true;
  std::optional<Dictionary> trailer_;
};

}  // namespace

bool check_header_generation(ByteSpan file, std::uint64_t header_shift, std::uint32_t number,
                             const XrefEntry& entry, KeyedSet<std::uint32_t>& reported,
                             std::vector<std::string>& notes) {
  if (!entry.is_in_file() || reported.contains(number)) return true;
  auto header = object_header_at(file, number, entry.offset);
  std::uint64_t shifted;
  if (!header && header_shift != 0 && !__builtin_add_overflow(entry.offset, header_shift, &shifted)) {
    header = object_header_at(file, number, shifted);
  }
  if (!header || *header == entry.generation) return true;
  if (reported.size() >= kMaxGenerationNotes) {
    notes.push_back("additional xref/header generation disagreements omitted after " +
                    decimal(kMaxGenerationNotes) + " objects");
    return false;
  }
  reported.insert(number);
  notes.push_back("object " + decimal(number) + ": xref generation " + decimal(entry.generation) +
                  " disagrees with object header generation " + decimal(*header));
  return true;
}

Expected<XrefChain, CosError> read_xref_chain(const XrefReaderState& state,
                                              std::vector<std::string>& warnings) {
  if (auto lazy = read_lazily(state, warnings)) return std::move(*lazy);
  return FullReader(state, warnings).read();
}

Expected<XrefChain, CosError> read_xref_chain(const Document& document,
                                              std::vector<std::string>& warnings) {
  return read_xref_chain(XrefReaderState{document.file(), document.header_shift, document.decode_limit},
                         warnings);
}

}  // namespace pdfdrell::cos
