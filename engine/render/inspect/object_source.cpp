#include "engine/render/inspect/object_source.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/cos/decode_parms.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/stream_decode.h"
#include "engine/render/inspect/object_view.h"

namespace pdfdrell::render {

std::string_view kind_name(cos::ObjectKind kind) noexcept {
  switch (kind) {
    case cos::ObjectKind::Null: return "Null";
    case cos::ObjectKind::Boolean: return "Boolean";
    case cos::ObjectKind::Integer: return "Integer";
    case cos::ObjectKind::Real: return "Real";
    case cos::ObjectKind::Name: return "Name";
    case cos::ObjectKind::String: return "String";
    case cos::ObjectKind::Array: return "Array";
    case cos::ObjectKind::Dictionary: return "Dictionary";
    case cos::ObjectKind::Stream: return "Stream";
    case cos::ObjectKind::Reference: return "Reference";
  }
  return "Null";
}

SourceError SourceError::wrong_kind(std::string_view expected, cos::ObjectKind found) {
  SourceError e(Kind::WrongKind);
  e.text_ = std::string(expected);
  e.found_ = std::string(kind_name(found));
  return e;
}

SourceError SourceError::not_found(ObjectId id) {
  SourceError e(Kind::NotFound);
  e.id_ = id;
  return e;
}

SourceError SourceError::cycle(ObjectId id) {
  SourceError e(Kind::Cycle);
  e.id_ = id;
  return e;
}

SourceError SourceError::missing_key(std::string_view key) {
  SourceError e(Kind::MissingKey);
  e.text_ = std::string(key);
  return e;
}

SourceError SourceError::reader(std::string text) {
  SourceError e(Kind::Reader);
  e.text_ = std::move(text);
  return e;
}

std::string SourceError::message() const {
  const std::string id = std::to_string(id_.number) + ' ' + std::to_string(id_.generation);
  switch (kind_) {
    case Kind::WrongKind:
      return "object has wrong type; expected type " + text_ + " but found type " + found_;
    case Kind::NotFound:
      return "object ID " + id + " not found";
    case Kind::Cycle:
      return "reference cycle with object ID " + id;
    case Kind::ReferenceLimit:
      return "dereferencing object reached limit, may indicate a reference cycle";
    case Kind::NestingLimit:
      return "object graph traversal reached the nesting-depth limit, may indicate a reference "
             "cycle";
    case Kind::MissingKey:
      return "dictionary has no key /" + text_;
    case Kind::Reader:
      return text_;
  }
  return text_;
}

// --- the operations both sources share --------------------------------------

Expected<Dereferenced, SourceError> ObjectSource::dereference(const cos::Object& object) const {
  Dereferenced result{&object, std::nullopt};
  int followed = 0;
  while (auto id = result.object->as_reference()) {
    if (followed == kMaxReferences) return make_unexpected(SourceError::reference_limit());
    auto next = follow(*id);
    if (!next) return make_unexpected(std::move(next.error()));
    ++followed;
    result.object = *next;
    result.id = *id;
  }
  return result;
}

Expected<const cos::Dictionary*, SourceError> ObjectSource::get_dictionary(ObjectId id) const {
  auto object = get_object(id);
  if (!object) return make_unexpected(std::move(object.error()));
  auto target = dereference(**object);
  if (!target) return make_unexpected(std::move(target.error()));
  const cos::Dictionary* dictionary = target->object->as_dictionary();
  if (!dictionary) {
    return make_unexpected(SourceError::wrong_kind("Dictionary", target->object->kind()));
  }
  return dictionary;
}

Expected<const cos::Dictionary*, SourceError> ObjectSource::catalog() const {
  const cos::Object* root = trailer().find("Root");
  if (!root) return make_unexpected(SourceError::missing_key("Root"));
  auto id = root->as_reference();
  if (!id) return make_unexpected(SourceError::wrong_kind("Reference", root->kind()));
  return get_dictionary(*id);
}

std::vector<ObjectId> ObjectSource::get_pages() const {
  std::vector<ObjectId> pages;
  auto root = catalog();
  if (!root) return pages;
  const cos::Object* tree = (*root)->find("Pages");
  if (!tree || !tree->is_reference()) return pages;

  std::vector<std::pair<ObjectId, int>> stack{{*tree->as_reference(), 0}};
  std::unordered_set<ObjectId> visited;
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxPageTreeDepth || !visited.insert(id).second) continue;
    auto node = get_dictionary(id);
    if (!node) continue;
    const cos::Object* type = (*node)->find("Type");
    if (!type) continue;
    auto type_name = dereference(*type);
    if (!type_name || !type_name->object->is_name()) continue;
    if (type_name->object->is_name("Pages")) {
      const cos::Object* kids_entry = (*node)->find("Kids");
      if (!kids_entry) continue;
      auto kids = dereference(*kids_entry);
      if (!kids || !kids->object->is_array()) continue;
      const cos::Array& array = kids->object->array();
      for (auto it = array.rbegin(); it != array.rend(); ++it) {
        if (auto kid = it->as_reference()) stack.emplace_back(*kid, depth + 1);
      }
    } else if (type_name->object->is_name("Page")) {
      if (pages.size() >= 4294967295u) break;
      pages.push_back(id);
    }
  }
  return pages;
}

Expected<PageFonts, SourceError> ObjectSource::get_page_fonts(ObjectId page) const {
  std::vector<const cos::Dictionary*> resources;
  std::unordered_set<ObjectId> visited;
  std::optional<ObjectId> current = page;
  bool on_page = true;
  while (current) {
    if (visited.contains(*current)) return make_unexpected(SourceError::cycle(*current));
    if (static_cast<int>(visited.size()) == kMaxPageAncestors) {
      return make_unexpected(SourceError::nesting_limit());
    }
    visited.insert(*current);
    auto node = get_dictionary(*current);
    if (!node) return make_unexpected(std::move(node.error()));
    if (const cos::Object* entry = (*node)->find("Resources")) {
      if (entry->is_reference()) {
        auto dictionary = get_dictionary(*entry->as_reference());
        if (dictionary) resources.push_back(*dictionary);
      } else if (on_page && entry->is_dictionary()) {
        resources.push_back(&entry->dictionary());
      }
    }
    const cos::Object* parent = (*node)->find("Parent");
    current = parent ? parent->as_reference() : std::nullopt;
    on_page = false;
  }

  PageFonts fonts;
  for (const cos::Dictionary* resource : resources) {
    const cos::Object* font_entry = resource->find("Font");
    if (!font_entry) continue;
    auto font_dictionary = dereference(*font_entry);
    if (!font_dictionary || !font_dictionary->object->is_dictionary()) continue;
    for (const cos::DictionaryEntry& entry : font_dictionary->object->dictionary()) {
      auto font = dereference(entry.value);
      if (!font || !font->object->is_dictionary()) continue;
      if (fonts.find(entry.key()) == fonts.end()) {
        fonts.emplace(std::string(entry.key()), &font->object->dictionary());
      }
    }
  }
  return fonts;
}

namespace {

Expected<ByteVector, SourceError> decode_with(const cos::Document& document,
                                              const cos::Stream& stream, std::uint64_t limit) {
  const cos::DecodingStream decoding = cos::stream_for_decoding(document, stream);
  auto data = cos::decode_stream_data(*decoding, limit);
  if (!data) return make_unexpected(SourceError::reader(data.error().message()));
  return std::move(*data);
}

cos::Credential credential_of(std::optional<ByteSpan> password) {
  if (!password) return cos::Credential::none();
  return cos::Credential::password(ByteVector(password->begin(), password->end()));
}

}  // namespace

// --- the strict source ---------------------------------------------------------

CosObjectSource::CosObjectSource(cos::Document document)
    : view_(std::make_unique<ObjectView>(ObjectView::lenient(std::move(document)))) {}

CosObjectSource::CosObjectSource(ObjectView view) : view_(std::make_unique<ObjectView>(std::move(view))) {}

CosObjectSource::~CosObjectSource() = default;

const cos::Dictionary& CosObjectSource::trailer() const { return view_->trailer(); }

bool CosObjectSource::load_failed() const noexcept { return view_->failed(); }

const cos::Document& CosObjectSource::document() const noexcept { return view_->document(); }

bool CosObjectSource::generation_matches(ObjectId id) const {
  const cos::Document& document = view_->document();
  if (const cos::ObjectEntry* entry = document.find_entry(id.number)) {
    return entry->generation == id.generation;
  }
  if (!document.xref_index) return false;
  const cos::XrefEntry entry = cos::xref_lookup(*document.xref_index, id.number, document.file());
  if (entry.is_in_object_stream()) return id.generation == 0;
  return entry.generation == id.generation;
}

Expected<const cos::Object*, SourceError> CosObjectSource::get_object(ObjectId id) const {
  const std::vector<std::uint32_t>& numbers = view_->numbers();
  auto it = std::lower_bound(numbers.begin(), numbers.end(), id.number);
  if (it == numbers.end() || *it != id.number || !generation_matches(id)) {
    return make_unexpected(SourceError::not_found(id));
  }
  const cos::Object* object = view_->get(id.number);
  if (!object) return make_unexpected(SourceError::not_found(id));
  return object;
}

bool CosObjectSource::is_encrypted() const {
  return view_->document().read_security != nullptr || view_->trailer().contains("Encrypt");
}

Expected<ByteVector, SourceError> CosObjectSource::decode_stream(const cos::Stream& stream,
                                                                 std::uint64_t limit) const {
  return decode_with(view_->document(), stream, limit);
}

// --- the tolerant source -------------------------------------------------------

ReaderObjectSource::ReaderObjectSource(cos::Document document) : document_(std::move(document)) {}

Expected<const cos::Object*, SourceError> ReaderObjectSource::follow(ObjectId id) const {
  if (auto it = loaded_.find(id); it != loaded_.end()) return it->second.get();
  if (!document_.has_object(id.number, id.generation)) {
    return make_unexpected(SourceError::not_found(id));
  }
  auto loaded = cos::load_object(document_, id.number, id.generation);
  if (!loaded) return make_unexpected(SourceError::reader(loaded.error().message()));
  if (!*loaded) return make_unexpected(SourceError::not_found(id));
  const cos::Object* object = loaded->get();
  loaded_.emplace(id, std::move(*loaded));
  return object;
}

Expected<const cos::Object*, SourceError> ReaderObjectSource::get_object(ObjectId id) const {
  auto object = follow(id);
  if (!object) return object;
  auto target = dereference(**object);
  if (!target) return make_unexpected(std::move(target.error()));
  return target->object;
}

bool ReaderObjectSource::is_encrypted() const {
  return document_.read_security != nullptr || document_.read_encrypt_object.has_value() ||
         document_.trailer.contains("Encrypt");
}

Expected<ByteVector, SourceError> ReaderObjectSource::decode_stream(const cos::Stream& stream,
                                                                    std::uint64_t limit) const {
  return decode_with(document_, stream, limit);
}

// --- opening -------------------------------------------------------------------

Expected<std::unique_ptr<CosObjectSource>, std::string> open_for_inspection(
    std::shared_ptr<const ByteVector> bytes, std::optional<ByteSpan> password) {
  auto view = ObjectView::open(std::move(bytes), password);
  if (!view) return make_unexpected(std::move(view.error()));
  return std::make_unique<CosObjectSource>(std::move(*view));
}

Expected<std::unique_ptr<ReaderObjectSource>, std::string> open_reader_source(
    std::shared_ptr<const ByteVector> bytes, std::optional<ByteSpan> password,
    std::uint64_t decode_limit) {
  auto document = cos::open_document(std::move(bytes), credential_of(password), decode_limit);
  if (!document) return make_unexpected(document.error().message());
  return std::make_unique<ReaderObjectSource>(std::move(*document));
}

}  // namespace pdfdrell::render
