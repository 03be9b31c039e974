#include "tools/pdfdrell-inspect/commands.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/base/bytes.h"
#include "engine/cos/decode_budget.h"
#include "engine/cos/document.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/image_data.h"
#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/stream_decode.h"
#include "engine/cos/text_string.h"
#include "engine/cos/writer/save.h"
#include "engine/cos/writer/write_document.h"
#include "engine/page_tree/geometry.h"
#include "engine/page_tree/walker.h"

namespace pdfdrell::inspect {
namespace {

using nlohmann::json;

// How the walk reads one stream's data.
enum class StreamRoute { Skip, Image, General };

// DCT and JPX data are the renderer's business and the engine does not
// decode them; unknown and Crypt filters are not decoded on their own either.
// Image streams, and any stream with a JBIG2 or CCITT fax filter, go through
// the image decoding with its checks of /Width and /Height.
StreamRoute route_of(const cos::Stream& stream) {
  auto chain = cos::checked_filter_chain(stream);
  // A chain that cannot be read fails in the general decoding, which says why.
  if (!chain) return StreamRoute::General;
  bool bilevel = false;
  for (const cos::FilterSpec& spec : *chain) {
    switch (spec.kind.variant()) {
      case filters::FilterKind::Jbig2:
      case filters::FilterKind::CcittFax:
        bilevel = true;
        break;
      case filters::FilterKind::Dct:
      case filters::FilterKind::Jpx:
      case filters::FilterKind::Crypt:
      case filters::FilterKind::Other:
        return StreamRoute::Skip;
      default:
        break;
    }
  }
  if (bilevel || stream.dict.find_name(cos::names::Subtype) == "Image") return StreamRoute::Image;
  return StreamRoute::General;
}

// Texts taken from the file (warnings quote names and versions) may hold
// bytes that are not UTF-8; they are replaced rather than refused.
void print(std::ostream& out, const json& value, int indent) {
  out << value.dump(indent, ' ', false, json::error_handler_t::replace) << "\n";
}

std::optional<std::shared_ptr<const ByteVector>> read_file(const std::string& path,
                                                           std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "cannot open " << path << "\n";
    return std::nullopt;
  }
  auto bytes = std::make_shared<ByteVector>(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << "cannot read " << path << "\n";
    return std::nullopt;
  }
  return bytes;
}

std::optional<cos::Document> open(const CommonOptions& options, std::ostream& err) {
  auto bytes = read_file(options.file, err);
  if (!bytes) return std::nullopt;
  cos::Credential credential =
      options.password ? cos::Credential::password(*options.password) : cos::Credential::none();
  auto document = cos::open_document(std::move(*bytes), std::move(credential),
                                     cos::kFullDecodeLimit);
  if (!document) {
    err << document.error().message() << "\n";
    return std::nullopt;
  }
  return std::move(*document);
}

json rect_json(const content::Rect& r) { return json::array({r.x0, r.y0, r.x1, r.y1}); }

std::vector<std::string> warnings_of(const cos::Document& document) {
  return document.warnings ? *document.warnings : std::vector<std::string>{};
}

// A document rebuilt from its object headers has no revisions left; one that
// needed the supplementary header scan keeps its revisions but has a repair map.
bool was_repaired(const cos::Document& document) {
  const bool rebuilt = !document.revisions || document.revisions->empty();
  const bool located = document.repair_map && !document.repair_map->empty();
  return rebuilt || located;
}

// Sets the entries in the document information dictionary, making one when
// the trailer has none (or names something that is not a dictionary).
void set_info_entries(cos::Document& document,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
  if (entries.empty()) return;
  const cos::Object* info = document.trailer.find(cos::names::Info);
  std::optional<cos::ObjectId> id = info ? info->as_reference() : std::nullopt;
  std::optional<cos::Dictionary> dict;
  if (info) dict = cos::resolve_dictionary(document, *info);
  if (!dict) {
    dict.emplace();
    id.reset();
  }
  for (const auto& [key, value] : entries) dict->set(key, cos::encode_text_string(value));
  if (id) {
    document.set_object(id->number, id->generation, std::move(*dict));
  } else if (info && info->is_dictionary()) {
    document.trailer.set(cos::names::Info, std::move(*dict));
  } else {
    const std::uint32_t number = document.add_object(std::move(*dict));
    document.trailer.set(cos::names::Info, cos::ObjectId{number, 0});
  }
}

// What save_document does with the document: append an update, or write it
// anew.
bool saves_incrementally(const cos::Document& document) {
  return document.revisions && !document.revisions->empty() && !document.security_changed &&
         !cos::needs_full_rewrite(document);
}

bool write_output(const std::string& path, const ByteVector& bytes, std::ostream& err) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    err << "cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int run_info(const CommonOptions& options, std::ostream& out, std::ostream& err) {
  std::optional<cos::Document> document = open(options, err);
  if (!document) return 1;

  json boxes = json::array();
  std::size_t pages = 0;
  page_tree::PageTreeWalker walker(*document);
  while (std::optional<page_tree::InheritedPage> page = walker.next()) {
    ++pages;
    boxes.push_back({
        {"media_box", rect_json(page_tree::page_media_box(page->dict, *document))},
        {"crop_box", rect_json(page_tree::page_visible_box(page->dict, *document))},
        {"rotation", page_tree::page_rotation(page->dict, *document)},
    });
  }

  json info = {
      {"version", document->version},
      {"pages", pages},
      {"page_boxes", std::move(boxes)},
      {"encrypted", document->read_security != nullptr},
      {"objects", document->object_numbers().size()},
      {"warnings", warnings_of(*document)},
      {"repaired", was_repaired(*document)},
  };
  print(out, info, 2);
  return 0;
}

int run_walk(const CommonOptions& options, std::ostream& out, std::ostream& err) {
  std::optional<cos::Document> document = open(options, err);
  if (!document) return 1;

  std::uint64_t objects = 0;
  std::uint64_t streams = 0;
  std::uint64_t skipped = 0;
  std::uint64_t decoded_bytes = 0;
  json failures = json::array();
  auto fail = [&](std::uint32_t number, std::uint16_t generation, std::string text) {
    failures.push_back({{"object", number}, {"generation", generation}, {"error", std::move(text)}});
  };

  // One operation's allowances: the default decode budget for the streams
  // of general filters, and the document's image allowance for images. A
  // decode the budget refused is listed among the failures with its reason.
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();
  cos::ImageBudget images = document->decode_allowance();

  // Loading through a fork keeps the cache small however many objects the
  // file holds.
  cos::DocumentFork fork = document->fork();
  for (std::uint32_t number : document->object_numbers()) {
    const std::uint16_t generation = document->generation_of(number);
    ++objects;
    auto loaded = cos::load_object_cached(fork, number, generation);
    if (!loaded) {
      fail(number, generation, loaded.error().message());
      continue;
    }
    const cos::Stream* stream = (*loaded)->as_stream();
    if (!stream) continue;
    ++streams;
    std::optional<std::string> error;
    switch (route_of(*stream)) {
      case StreamRoute::Skip:
        ++skipped;
        continue;
      case StreamRoute::Image: {
        // One image may give as much as a whole operation decodes by default.
        auto decoded =
            cos::decode_image_data(images, fork.document, *stream, cos::kDefaultDecodeBudget);
        if (decoded) {
          decoded_bytes += decoded->size();
        } else {
          error = decoded.error().message();
        }
        break;
      }
      case StreamRoute::General: {
        auto decoded = budget.decode_stream(fork.document, *stream, cos::kUnboundedDecode);
        if (decoded) {
          decoded_bytes += decoded->bytes.size();
        } else {
          error = decoded.error().message();
        }
        break;
      }
    }
    if (error) fail(number, generation, std::move(*error));
  }

  json result = {
      {"objects", objects},
      {"streams", streams},
      {"skipped_streams", skipped},
      {"decoded_bytes", decoded_bytes},
      {"failures", failures.size()},
      {"errors", std::move(failures)},
  };
  print(out, result, -1);
  return 0;
}

int run_save(const CommonOptions& options, const SaveCommand& save, std::ostream& out,
             std::ostream& err) {
  std::optional<cos::Document> document = open(options, err);
  if (!document) return 1;
  set_info_entries(*document, save.set_info);

  const bool incremental =
      save.mode != SaveCommand::Mode::Full && saves_incrementally(*document);
  if (save.mode == SaveCommand::Mode::Incremental && !incremental) {
    err << "this document cannot be saved as an incremental update: it must be written in full\n";
    return 1;
  }

  cos::SaveOptions save_options;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  if (now >= 0) save_options.mod_date = cos::pdf_date_utc(now);
  std::random_device random;
  save_options.id_seed = (std::uint64_t{random()} << 32) ^ random();

  auto bytes = incremental ? cos::save_document(*document, save_options)
                           : cos::write_document(*document, save_options);
  if (!bytes) {
    err << bytes.error().message() << "\n";
    return 1;
  }
  if (!write_output(save.out, *bytes, err)) return 1;
  print(out, {{"output", save.out}, {"bytes", bytes->size()}, {"incremental", incremental}}, -1);
  return 0;
}

}  // namespace pdfdrell::inspect
