// A document of the own object model presented in the values the inspection
// code reads: the trailer converted when the view opens, every other object
// converted when it is first used. Conversion rounds reals to the nearest
// 32-bit float, leaves out /PieceInfo (private application data that can be
// large and is never inspected), copies stream bytes, and refuses values
// nested more than 128 levels deep.
//
// A view refuses a document that needed repair while reading, so the
// inspection's strict attempt never works from guessed structure; the one
// repair it accepts is the rebuild of a file whose last update lost its
// /Prev link, where the rebuilt index is the only way to the pages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/render/inspect/object_source.h"

namespace pdfdrell::render {

// The deepest level of nesting a converted value may reach.
inline constexpr std::uint32_t kMaxConvertDepth = 128;

// One value at nesting depth `depth`; fails with the nesting limit past 128.
Expected<cos::Object, SourceError> convert_object(const cos::Object& object, std::uint32_t depth);
// The conversion behind the object sources, by its other name.
inline Expected<cos::Object, SourceError> convert_object_for_reader(const cos::Object& object,
                                                                    std::uint32_t depth) {
  return convert_object(object, depth);
}

// A dictionary at depth `depth`: entries in order, /PieceInfo left out; the
// first entry that fails fails the whole.
Expected<cos::Dictionary, SourceError> convert_dictionary(const cos::Dictionary& dictionary,
                                                          std::uint32_t depth);

// One entry of a dictionary at depth `depth` (its value one level deeper).
// On failure the failure goes into `failure` and nothing is given; the
// caller ends the dictionary's conversion there.
std::optional<std::pair<std::string, cos::Object>> convert_dictionary_entry(
    const cos::DictionaryEntry& entry, std::uint32_t depth, std::optional<SourceError>& failure);

class ObjectView {
 public:
  // The decode limit the view opens documents with: 256 MiB (read-only).
  static constexpr std::uint64_t kDecodeLimit = 268435456;

  // Opens the bytes; the object model's error text, "the structure requires
  // compatibility repair", or the text of a failed trailer conversion.
  static Expected<ObjectView, std::string> open(std::shared_ptr<const ByteVector> bytes,
                                                std::optional<ByteSpan> password);
  // A view of a document already open, without the repair check.
  static Expected<ObjectView, std::string> of(cos::Document document);
  // The same, never failing: a trailer that cannot be converted reads as
  // empty and marks the view failed.
  static ObjectView lenient(cos::Document document);

  ObjectView(ObjectView&&) noexcept = default;
  ObjectView& operator=(ObjectView&&) noexcept = default;

  const cos::Document& document() const noexcept { return *document_; }
  const cos::Dictionary& trailer() const noexcept { return trailer_; }
  // The object numbers of the document, ascending.
  const std::vector<std::uint32_t>& numbers() const noexcept { return numbers_; }

  // The converted object of number `number`, loaded on first use; null when
  // the document has no such number or it could not be loaded or converted
  // (which sets failed()). An entry is loaded once.
  const cos::Object* get(std::uint32_t number) const;
  // Fills the entry at `index` of numbers() if it is still empty.
  void load_entry(std::size_t index) const;
  bool failed() const noexcept { return failed_; }

 private:
  ObjectView(std::unique_ptr<cos::Document> document, cos::Dictionary trailer);

  struct Cell {
    bool loaded = false;
    std::unique_ptr<const cos::Object> object;  // null: missing for good
  };

  std::unique_ptr<cos::Document> document_;
  cos::Dictionary trailer_;
  std::vector<std::uint32_t> numbers_;
  mutable std::vector<Cell> cells_;
  mutable bool failed_ = false;
};

}  // namespace pdfdrell::render
