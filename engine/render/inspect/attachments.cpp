#include "engine/render/inspect/attachments.h"

#include <exception>

#include "engine/cos/document/open.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

constexpr std::uint64_t kAttachmentDecodeLimit = 1073741824;
constexpr std::size_t kMaxFileNameBytes = 4096;

// The non-empty text of a String file name within the size limits.
std::optional<std::string> file_name_text(const cos::Object& value) {
  const cos::PdfString* string = value.as_string();
  if (!string || string->bytes.size() > kMaxFileNameBytes) return std::nullopt;
  std::string text = pdf_string_text(string->bytes);
  if (text.empty() || text.size() > kMaxFileNameBytes) return std::nullopt;
  return text;
}

Expected<ByteVector, std::string> fail(std::string text) { return make_unexpected(std::move(text)); }

Expected<ByteVector, std::string> read_attachment_unguarded(std::shared_ptr<const ByteVector> bytes,
                                                            std::optional<ByteSpan> password,
                                                            const AttachmentRecord& record) {
  {
    cos::Credential credential = password ? cos::Credential::password(ByteVector(password->begin(), password->end()))
                                          : cos::Credential::none();
    auto own = cos::open_document(bytes, std::move(credential), kAttachmentDecodeLimit);
    if (own && own->read_security && own->read_security->file_key().empty()) {
      return fail("the attachment is encrypted: open the document with its password to read it");
    }
  }
  auto opened = open_reader_source(bytes, password);
  if (!opened) return fail(std::move(opened.error()));
  const ReaderObjectSource& source = **opened;
  InspectContext context(source);

  const cos::Object* specification = nullptr;
  if (const std::string* name = std::get_if<std::string>(&record.location)) {
    auto catalog = source.catalog();
    if (!catalog) return fail("no /Names");
    const cos::Object* names = resolved_entry(source, **catalog, "Names");
    const cos::Dictionary* names_dictionary = names ? names->any_dictionary() : nullptr;
    if (!names_dictionary) return fail("no /Names");
    const cos::Object* files = resolved_entry(source, *names_dictionary, "EmbeddedFiles");
    const cos::Dictionary* tree = files ? files->any_dictionary() : nullptr;
    if (!tree) return fail("no /EmbeddedFiles");
    VisitedSet visited;
    specification = find_embedded_file(context, *tree, *name, visited, 0);
    if (!specification) return fail("attachment not found");
  } else {
    const auto& where = std::get<AnnotationLocation>(record.location);
    std::optional<ObjectId> page;
    for (const auto& [id, index] : context.page_map) {
      if (index == where.page) page = id;
    }
    if (!page) return fail("page not found");
    auto page_dictionary = source.get_dictionary(*page);
    if (!page_dictionary) return fail(page_dictionary.error().message());
    const cos::Object* annots = (*page_dictionary)->find("Annots");
    if (!annots) return fail(SourceError::missing_key("Annots").message());
    auto array = source.dereference(*annots);
    if (!array) return fail(array.error().message());
    if (!array->object->is_array()) {
      return fail(SourceError::wrong_kind("Array", array->object->kind()).message());
    }
    const cos::Array& elements = array->object->array();
    if (where.index >= elements.size()) return fail("annotation not found");
    const cos::Dictionary* annotation = dictionary_of(context, elements[where.index]);
    specification = annotation ? annotation->find("FS") : nullptr;
    if (!specification) return fail("annotation has no file");
  }

  const cos::Dictionary* file_specification = dictionary_of(context, *specification);
  if (!file_specification) return fail("bad file specification");
  const cos::Object* ef_entry = file_specification->find("EF");
  const cos::Dictionary* ef = ef_entry ? dictionary_of(context, *ef_entry) : nullptr;
  if (!ef) return fail("the file is not embedded (external reference)");
  const cos::Object* file = ef->find("UF");
  if (!file) file = ef->find("F");
  if (!file) return fail("no embedded stream");
  const cos::Object& stream_object = resolve_or_self(source, *file);
  const cos::Stream* stream = stream_object.as_stream();
  if (!stream) return fail(SourceError::wrong_kind("Stream", stream_object.kind()).message());
  if (stream->dict.contains("Filter")) {
    auto decoded = source.decode_stream(*stream, kAttachmentDecodeLimit);
    if (!decoded) return fail(decoded.error().message());
    return std::move(*decoded);
  }
  const ByteSpan raw = stream->raw_bytes();
  return ByteVector(raw.begin(), raw.end());
}

}  // namespace

Expected<ByteVector, std::string> read_attachment(std::shared_ptr<const ByteVector> bytes,
                                                  std::optional<ByteSpan> password,
                                                  const AttachmentRecord& record) {
  try {
    return read_attachment_unguarded(std::move(bytes), password, record);
  } catch (const std::exception& e) {
    return fail(std::string("reading the attachment crashed: ") + e.what());
  } catch (...) {
    return fail("reading the attachment crashed: unknown panic");
  }
}

std::optional<std::string> file_specification_name(const InspectContext& context,
                                                   const cos::Dictionary& dictionary) {
  const ObjectSource& source = context.source;
  if (read_name(source, dictionary, "FS") == "URL") return std::nullopt;
  const cos::Object* f = resolved_entry(source, dictionary, "F");
  if (!f) return std::nullopt;
  if (f->is_string()) return file_name_text(*f);
  const cos::Dictionary* specification = f->as_dictionary();
  if (!specification || read_name(source, *specification, "FS") == "URL") return std::nullopt;
  if (const cos::Object* uf = resolved_entry(source, *specification, "UF")) {
    if (auto text = file_name_text(*uf)) return text;
  }
  const cos::Object* inner = resolved_entry(source, *specification, "F");
  return inner ? file_name_text(*inner) : std::nullopt;
}

std::optional<std::uint64_t> embedded_file_size(const InspectContext& context,
                                                const cos::Dictionary& file_specification) {
  const ObjectSource& source = context.source;
  const cos::Object* ef_entry = resolved_entry(source, file_specification, "EF");
  const cos::Dictionary* ef = ef_entry ? ef_entry->any_dictionary() : nullptr;
  if (!ef) return std::nullopt;
  const cos::Object* file = ef->find("F");
  if (!file) file = ef->find("UF");
  if (!file) return std::nullopt;
  const cos::Stream* stream = resolve_or_self(source, *file).as_stream();
  if (!stream) return std::nullopt;
  if (const cos::Object* params = resolved_entry(source, stream->dict, "Params")) {
    if (const cos::Dictionary* p = params->any_dictionary()) {
      if (const cos::Object* size = p->find("Size")) {
        if (auto n = size->as_integer()) return static_cast<std::uint64_t>(*n);
      }
    }
  }
  return stream->raw_bytes().size();
}

void list_attachments(const InspectContext& context, const cos::Dictionary& names,
                      std::vector<AttachmentRecord>& attachments, std::uint64_t& budget) {
  const ObjectSource& source = context.source;
  const cos::Object* files = resolved_entry(source, names, "EmbeddedFiles");
  const cos::Dictionary* tree = files ? files->any_dictionary() : nullptr;
  if (!tree) return;
  VisitedSet visited;
  for (auto& [key, value] : list_embedded_files(context, *tree, visited, 0, budget)) {
    AttachmentRecord record;
    const cos::Dictionary* specification = dictionary_of(context, *value);
    std::optional<std::string> name;
    if (specification) {
      record.size = embedded_file_size(context, *specification);
      name = text_of(read_budgeted_text(source, *specification, "UF", budget));
      if (!name) name = text_of(read_budgeted_text(source, *specification, "F", budget));
      record.has_description = specification->contains("Desc");
      record.description = text_of(read_budgeted_text(source, *specification, "Desc", budget));
    }
    if (!name) {
      if (budget >= key.size()) {
        budget -= key.size();
        name = key;
      } else {
        name = "attachment";
      }
    }
    record.name = std::move(*name);
    record.location = std::move(key);
    attachments.push_back(std::move(record));
  }
}

std::optional<CollectionInfo> read_collection(const InspectContext& context,
                                              const cos::Dictionary& catalog,
                                              const std::vector<AttachmentRecord>& attachments) {
  const ObjectSource& source = context.source;
  const cos::Object* collection_entry = resolved_entry(source, catalog, "Collection");
  const cos::Dictionary* collection = collection_entry ? collection_entry->any_dictionary() : nullptr;
  if (!collection) return std::nullopt;
  CollectionInfo info;
  const auto view = read_name(source, *collection, "View");
  if (view == "C") {
    info.view = CollectionView::Custom;
  } else if (view == "H") {
    info.view = CollectionView::Hidden;
  } else if (view == "T") {
    info.view = CollectionView::Tile;
  }
  const cos::Object* d = resolved_entry(source, *collection, "D");
  if (const cos::PdfString* initial = d ? d->as_string() : nullptr) {
    const std::string text = pdf_string_text(initial->bytes);
    for (std::size_t i = 0; i < attachments.size(); ++i) {
      const std::string* key = std::get_if<std::string>(&attachments[i].location);
      if (key && *key == text) {
        info.initial = i;
        break;
      }
    }
  }
  return info;
}

}  // namespace pdfdrell::render
