// The one interface through which document inspection reads objects.
//
// Inspection runs over two readers of the same object model. The strict one
// (CosObjectSource) loads each object once, when first asked for, checks
// generations against the cross-reference data and remembers whether any
// object failed to load, so that a caller can throw away a result built on
// holes and ask again. The tolerant one (ReaderObjectSource) follows stored
// references on lookup and simply answers an error for what it cannot read.
// The inspection code never learns which of the two it has.
//
// Everything an operation hands out points into the source (or into the
// object the caller passed) and lives as long as it. A source is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"

namespace pdfdrell::render {

class ObjectView;
using cos::ObjectId;

// "Null", "Boolean", "Integer", "Real", "Name", "String", "Array",
// "Dictionary", "Stream" or "Reference".
std::string_view kind_name(cos::ObjectKind kind) noexcept;

class SourceError {
 public:
  enum class Kind : std::uint8_t {
    WrongKind,
    NotFound,
    Cycle,
    ReferenceLimit,
    NestingLimit,
    MissingKey,
    Reader,
  };

  static SourceError wrong_kind(std::string_view expected, cos::ObjectKind found);
  static SourceError not_found(ObjectId id);
  static SourceError cycle(ObjectId id);
  static SourceError reference_limit() { return SourceError(Kind::ReferenceLimit); }
  static SourceError nesting_limit() { return SourceError(Kind::NestingLimit); }
  static SourceError missing_key(std::string_view key);
  // A failure of the object model, with its own text.
  static SourceError reader(std::string text);

  Kind kind() const noexcept { return kind_; }
  ObjectId id() const noexcept { return id_; }
  std::string message() const;

  friend bool operator==(const SourceError&, const SourceError&) = default;

 private:
  explicit SourceError(Kind kind) : kind_(kind) {}

  Kind kind_;
  ObjectId id_{};
  std::string text_;   // the expected kind, the key, or the reader's text
  std::string found_;  // the found kind
};

// An object reached by following references: the object, and the identifier
// of the last reference followed (none when the object was not a reference).
struct Dereferenced {
  const cos::Object* object = nullptr;
  std::optional<ObjectId> id;
};

// A page's font dictionaries by resource name, ordered by the name's bytes.
using PageFonts = std::map<std::string, const cos::Dictionary*, std::less<>>;

class ObjectSource {
 public:
  // The 128th reference in a chain is refused.
  static constexpr int kMaxReferences = 127;
  // Nodes entered when walking up a page's /Parent chain.
  static constexpr int kMaxPageAncestors = 100;
  // Levels of /Kids below the page-tree root that are still walked.
  static constexpr int kMaxPageTreeDepth = 256;

  virtual ~ObjectSource() = default;

  virtual const cos::Dictionary& trailer() const = 0;
  virtual Expected<const cos::Object*, SourceError> get_object(ObjectId id) const = 0;
  virtual bool is_encrypted() const = 0;
  virtual Expected<Dereferenced, SourceError> dereference(const cos::Object& object) const;
  // The dictionary of (number, generation) after dereferencing; a Stream is refused.
  Expected<const cos::Dictionary*, SourceError> get_dictionary(ObjectId id) const;
  Expected<const cos::Dictionary*, SourceError> catalog() const;
  // The page objects in page order; empty when the tree cannot be read.
  std::vector<ObjectId> get_pages() const;
  Expected<PageFonts, SourceError> get_page_fonts(ObjectId page) const;

  // A stream's data decoded through its filters within `limit` bytes of output.
  virtual Expected<ByteVector, SourceError> decode_stream(const cos::Stream& stream,
                                                          std::uint64_t limit) const = 0;
  // Whether any object failed to load; only the strict source ever sets it.
  virtual bool load_failed() const noexcept { return false; }

 protected:
  // One step of a reference chain: the object the identifier names.
  virtual Expected<const cos::Object*, SourceError> follow(ObjectId id) const = 0;
};

// Over the own object model, strict: see the header comment. The objects
// are those of an ObjectView: converted on first use.
class CosObjectSource final : public ObjectSource {
 public:
  explicit CosObjectSource(cos::Document document);
  explicit CosObjectSource(ObjectView view);
  ~CosObjectSource() override;

  const cos::Dictionary& trailer() const override;
  Expected<const cos::Object*, SourceError> get_object(ObjectId id) const override;
  bool is_encrypted() const override;
  Expected<ByteVector, SourceError> decode_stream(const cos::Stream& stream,
                                                  std::uint64_t limit) const override;
  bool load_failed() const noexcept override;

  const cos::Document& document() const noexcept;

 protected:
  Expected<const cos::Object*, SourceError> follow(ObjectId id) const override {
    return get_object(id);
  }

 private:
  bool generation_matches(ObjectId id) const;

  std::unique_ptr<ObjectView> view_;
};

// Over the own object model, tolerant: see the header comment.
class ReaderObjectSource final : public ObjectSource {
 public:
  explicit ReaderObjectSource(cos::Document document);

  const cos::Dictionary& trailer() const override { return document_.trailer; }
  Expected<const cos::Object*, SourceError> get_object(ObjectId id) const override;
  bool is_encrypted() const override;
  Expected<ByteVector, SourceError> decode_stream(const cos::Stream& stream,
                                                  std::uint64_t limit) const override;

  const cos::Document& document() const noexcept { return document_; }

 protected:
  Expected<const cos::Object*, SourceError> follow(ObjectId id) const override;

 private:
  cos::Document document_;
  mutable std::unordered_map<ObjectId, cos::SharedObject> loaded_;
};

// The decode limit of documents opened for inspection: 256 MiB, which also
// makes them read-only.
inline constexpr std::uint64_t kInspectDecodeLimit = 268435456;

// Opens document bytes for strict inspection (an ObjectView); the object
// model's error text when they do not open, or "the structure requires
// compatibility repair".
Expected<std::unique_ptr<CosObjectSource>, std::string> open_for_inspection(
    std::shared_ptr<const ByteVector> bytes, std::optional<ByteSpan> password);

// Opens document bytes for tolerant inspection; the object model's error text
// when they do not open.
Expected<std::unique_ptr<ReaderObjectSource>, std::string> open_reader_source(
    std::shared_ptr<const ByteVector> bytes, std::optional<ByteSpan> password,
    std::uint64_t decode_limit = kInspectDecodeLimit);

}  // namespace pdfdrell::render
