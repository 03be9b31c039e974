#include "engine/render/inspect/object_view.h"

#include <algorithm>

#include "engine/cos/document/credential.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"

namespace pdfdrell::render {
namespace {

// The warning the object model leaves when it rebuilds the index of a file
// whose last update lost its /Prev link: the one repair a view accepts.
constexpr std::string_view kMissingPrevRebuild = "the file's last update has no /Prev link to its earlier revisions";

bool needs_compatibility_repair(const cos::Document& document) {
  if (!document.warnings || document.warnings->empty()) return false;
  const auto& warnings = *document.warnings;
  return std::none_of(warnings.begin(), warnings.end(),
                      [](const std::string& w) { return w.starts_with(kMissingPrevRebuild); });
}

cos::Credential credential_of(std::optional<ByteSpan> password) {
  if (!password) return cos::Credential::none();
  return cos::Credential::password(ByteVector(password->begin(), password->end()));
}

}  // namespace

Expected<cos::Object, SourceError> convert_object(const cos::Object& object, std::uint32_t depth) {
  if (depth > kMaxConvertDepth) return make_unexpected(SourceError::nesting_limit());
  switch (object.kind()) {
    case cos::ObjectKind::Real:
      return cos::Object(static_cast<double>(static_cast<float>(*object.as_real())));
    case cos::ObjectKind::Array: {
      cos::Array out;
      out.reserve(object.array().size());
      for (const cos::Object& element : object.array()) {
        auto converted = convert_object(element, depth + 1);
        if (!converted) return make_unexpected(std::move(converted.error()));
        out.push_back(std::move(*converted));
      }
      return cos::Object(std::move(out));
    }
    case cos::ObjectKind::Dictionary: {
      auto converted = convert_dictionary(object.dictionary(), depth);
      if (!converted) return make_unexpected(std::move(converted.error()));
      return cos::Object(std::move(*converted));
    }
    case cos::ObjectKind::Stream: {
      const cos::Stream& stream = object.stream();
      auto dictionary = convert_dictionary(stream.dict, depth);
      if (!dictionary) return make_unexpected(std::move(dictionary.error()));
      // A span that is empty, reversed or past its buffer gives no bytes.
      ByteVector bytes;
      if (stream.data && stream.end > stream.start && stream.end <= stream.data->size()) {
        bytes.assign(stream.data->begin() + static_cast<std::ptrdiff_t>(stream.start),
                     stream.data->begin() + static_cast<std::ptrdiff_t>(stream.end));
      }
      dictionary->set("Length", cos::Object(static_cast<std::int64_t>(bytes.size())));
      return cos::Object(cos::Stream::make(std::move(*dictionary), std::move(bytes)));
    }
    case cos::ObjectKind::Null:
    case cos::ObjectKind::Boolean:
    case cos::ObjectKind::Integer:
    case cos::ObjectKind::String:
    case cos::ObjectKind::Name:
    case cos::ObjectKind::Reference:
      break;
  }
  return object.clone();
}

std::optional<std::pair<std::string, cos::Object>> convert_dictionary_entry(
    const cos::DictionaryEntry& entry, std::uint32_t depth, std::optional<SourceError>& failure) {
  auto value = convert_object(entry.value, depth + 1);
  if (!value) {
    failure = std::move(value.error());
    return std::nullopt;
  }
  return std::pair<std::string, cos::Object>(std::string(entry.key()), std::move(*value));
}

Expected<cos::Dictionary, SourceError> convert_dictionary(const cos::Dictionary& dictionary,
                                                          std::uint32_t depth) {
  cos::Dictionary out;
  out.reserve(dictionary.size());
  std::optional<SourceError> failure;
  for (const cos::DictionaryEntry& entry : dictionary) {
    if (entry.key() == "PieceInfo") continue;
    auto converted = convert_dictionary_entry(entry, depth, failure);
    if (!converted) return make_unexpected(std::move(*failure));
    out.set(converted->first, std::move(converted->second));
  }
  return out;
}

ObjectView::ObjectView(std::unique_ptr<cos::Document> document, cos::Dictionary trailer)
    : document_(std::move(document)), trailer_(std::move(trailer)), numbers_(document_->object_numbers()) {
  cells_.resize(numbers_.size());
}

Expected<ObjectView, std::string> ObjectView::of(cos::Document document) {
  auto trailer = convert_dictionary(document.trailer, 0);
  if (!trailer) return make_unexpected(trailer.error().message());
  return ObjectView(std::make_unique<cos::Document>(std::move(document)), std::move(*trailer));
}

ObjectView ObjectView::lenient(cos::Document document) {
  auto trailer = convert_dictionary(document.trailer, 0);
  ObjectView view(std::make_unique<cos::Document>(std::move(document)),
                  trailer ? std::move(*trailer) : cos::Dictionary());
  view.failed_ = !trailer;
  return view;
}

Expected<ObjectView, std::string> ObjectView::open(std::shared_ptr<const ByteVector> bytes,
                                                   std::optional<ByteSpan> password) {
  auto document = cos::open_document(std::move(bytes), credential_of(password), kDecodeLimit);
  if (!document) return make_unexpected(document.error().message());
  if (needs_compatibility_repair(*document)) {
    return make_unexpected(std::string("the structure requires compatibility repair"));
  }
  return of(std::move(*document));
}

void ObjectView::load_entry(std::size_t index) const {
  if (index >= cells_.size() || cells_[index].loaded) return;
  Cell& cell = cells_[index];
  cell.loaded = true;
  auto loaded = cos::load_object_checked(*document_, numbers_[index]);
  if (!loaded || !*loaded) {
    failed_ = true;
    return;
  }
  auto converted = convert_object(**loaded, 0);
  if (!converted) {
    failed_ = true;
    return;
  }
  cell.object = std::make_unique<const cos::Object>(std::move(*converted));
}

const cos::Object* ObjectView::get(std::uint32_t number) const {
  const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
  if (it == numbers_.end() || *it != number) return nullptr;
  const auto index = static_cast<std::size_t>(it - numbers_.begin());
  load_entry(index);
  return cells_[index].object.get();
}

}  // namespace pdfdrell::render
