#include "tools/pdfdrell-inspect/commands.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/decode_parms.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/stream_decode.h"
#include "engine/page_tree/geometry.h"
#include "engine/page_tree/walker.h"

namespace pdfdrell::inspect {
namespace {

using nlohmann::json;

// What one operation may decode by default; the walk gives each stream this
// much so that one huge stream does not starve the rest.
constexpr std::uint64_t kDefaultDecodeBudget = 268435456;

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

json rect_json(const page_tree::Rect& r) { return json::array({r.x0, r.y0, r.x1, r.y1}); }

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
    auto chain = cos::checked_filter_chain(*stream);
    if (chain) {
      // Image codecs (DCT, JPX, JBIG2, CCITT fax) and unknown filters are
      // not the general decoders' business: counted, not failed.
      bool general = true;
      for (const cos::FilterSpec& spec : *chain) general = general && spec.kind.is_chain_decodable();
      if (!general) {
        ++skipped;
        continue;
      }
    }
    const cos::DecodingStream decoding = cos::stream_for_decoding(fork.document, *stream);
    auto decoded = cos::decode_stream_data(*decoding, kDefaultDecodeBudget);
    if (!decoded) {
      fail(number, generation, decoded.error().message());
      continue;
    }
    decoded_bytes += decoded->size();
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

}  // namespace pdfdrell::inspect
