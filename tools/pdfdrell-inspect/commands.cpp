#include "tools/pdfdrell-inspect/commands.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/base/bytes.h"
#include "engine/content/operation.h"
#include "engine/content/tokenizer.h"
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
#include "engine/platform/staging.h"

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

// Through a temporary file beside the target, so a failed write leaves an
// existing file as it was.
bool write_output(const std::string& path, const ByteVector& bytes, std::ostream& err) {
  auto staged = platform::stage_output_file(path, bytes, platform::TempNameStyle::Tools);
  if (!staged) {
    err << "cannot write " << path << ": " << staged.error().message() << "\n";
    return false;
  }
  return true;
}

void wipe_string(std::string& s) { secure_wipe(s.data(), s.capacity()); }

// Values are the same when they mean the same: numbers by value (0 and 0.0
// alike), strings by their bytes (however written), containers element by
// element. The parser bounds nesting; the depth check only keeps this
// function safe on its own.
bool same_entries(const cos::Dictionary& x, const cos::Dictionary& y, int depth);

bool same_value(const cos::Object& a, const cos::Object& b, int depth = 0) {
  if (depth > 256) return a == b;
  if (a.is_number() && b.is_number()) return *a.as_number() == *b.as_number();
  if (a.is_string() && b.is_string()) return a.as_string()->bytes == b.as_string()->bytes;
  if (a.is_array() && b.is_array()) {
    const cos::Array& x = *a.as_array();
    const cos::Array& y = *b.as_array();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!same_value(x[i], y[i], depth + 1)) return false;
    }
    return true;
  }
  if (a.is_dictionary() && b.is_dictionary()) {
    return same_entries(*a.as_dictionary(), *b.as_dictionary(), depth);
  }
  return a == b;
}

bool same_entries(const cos::Dictionary& x, const cos::Dictionary& y, int depth) {
  if (x.size() != y.size()) return false;
  for (const cos::DictionaryEntry& entry : x) {
    const cos::Object* other = y.find(entry.key());
    if (!other || !same_value(entry.value, *other, depth + 1)) return false;
  }
  return true;
}

// Operations are the same when their operators, operands and inline images
// mean the same; where they came from in the bytes does not count.
bool same_operation(const content::Operation& x, const content::Operation& y) {
  if (x.op != y.op || x.operands.size() != y.operands.size() ||
      x.inline_image.has_value() != y.inline_image.has_value()) {
    return false;
  }
  for (std::size_t i = 0; i < x.operands.size(); ++i) {
    if (!same_value(x.operands[i], y.operands[i])) return false;
  }
  return !x.inline_image || (x.inline_image->data == y.inline_image->data &&
                             same_entries(x.inline_image->dictionary,
                                          y.inline_image->dictionary, 0));
}

// The index of the first operation that differs, or nothing.
std::optional<std::size_t> first_change(const std::vector<content::Operation>& a,
                                        const std::vector<content::Operation>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!same_operation(a[i], b[i])) return i;
  }
  if (a.size() != b.size()) return n;
  return std::nullopt;
}

// Every page's content streams joined (each followed by a space, as the
// editing core joins them), parsed, written back and parsed again.
json content_round_trip(cos::Document& document) {
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();
  std::uint64_t pages = 0;
  std::uint64_t operations = 0;
  std::uint64_t skipped = 0;
  json changed = json::array();
  json unreadable = json::array();
  page_tree::PageTreeWalker walker(document);
  while (std::optional<page_tree::InheritedPage> page = walker.next()) {
    ++pages;
    const cos::Object* contents = page->dict.find(cos::names::Contents);
    if (!contents) continue;
    ByteVector joined;
    std::optional<std::string> error;
    for (auto& decoded : budget.decode_content_streams(document, *contents)) {
      if (!decoded) {
        error = decoded.error().message();
        break;
      }
      joined.insert(joined.end(), decoded->bytes.begin(), decoded->bytes.end());
      joined.push_back(' ');
    }
    if (error) {
      unreadable.push_back({{"page", pages}, {"error", std::move(*error)}});
      continue;
    }
    const content::ParsedContent parsed = content::parse_content(joined);
    operations += parsed.operations.size();
    skipped += parsed.skipped;
    const ByteVector written = content::serialize_operations(parsed.operations);
    const content::ParsedContent again = content::parse_content(written);
    if (const auto at = first_change(parsed.operations, again.operations)) {
      changed.push_back({{"page", pages}, {"operation", *at}});
    }
  }
  return {
      {"pages", pages},
      {"operations", operations},
      {"skipped_bytes", skipped},
      {"changed_pages", std::move(changed)},
      {"unreadable_pages", std::move(unreadable)},
  };
}

// The checks the engine makes before it protects a document, then the
// request: a fresh seed, and a generated permissions password when the user
// gave only an open password (all permissions are granted then).
Expected<crypt::NewEncryption, std::string> protection_request(const SaveCommand& save) {
  if (save.user_password.empty() && save.owner_password.empty()) {
    return make_unexpected(std::string("--encrypt needs --user or --owner"));
  }
  if (save.level != crypt::EncryptionLevel::Aes256) {
    const auto printable = [](const std::string& p) {
      return std::all_of(p.begin(), p.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    };
    if (!printable(save.user_password) || !printable(save.owner_password)) {
      return make_unexpected(std::string(
          "passwords may only hold printable ASCII characters below aes-256"));
    }
  }
  ByteVector empty = crypt::password_bytes(save.level, "");
  ByteVector user = crypt::password_bytes(save.level, save.user_password);
  ByteVector owner = crypt::password_bytes(save.level, save.owner_password);
  std::optional<std::string> refusal;
  if (!save.user_password.empty() && user == empty) {
    refusal = "the open password is made only of characters that passwords leave out";
  } else if (!save.owner_password.empty() && owner == empty) {
    refusal = "the permissions password is made only of characters that passwords leave out";
  } else if (!save.user_password.empty() && user == owner) {
    refusal = "the open and permissions passwords must differ";
  }
  secure_wipe(empty);
  secure_wipe(user);
  secure_wipe(owner);
  if (refusal) return make_unexpected(std::move(*refusal));

  crypt::NewEncryption request;
  std::optional<crypt::Seed> seed = crypt::random_seed();
  if (!seed) return make_unexpected(std::string("the system's random source failed"));
  request.seed = *seed;
  secure_wipe(seed->data(), seed->size());
  request.user_password = save.user_password;
  if (save.owner_password.empty()) {
    std::optional<std::string> generated = crypt::generated_owner_password();
    if (!generated) return make_unexpected(std::string("the system's random source failed"));
    request.owner_password = std::move(*generated);
    wipe_string(*generated);
  } else {
    request.owner_password = save.owner_password;
  }
  request.permissions = crypt::kPermissionMask;
  request.level = save.level;
  request.encrypt_metadata = true;
  return request;
}

// Security is changed by the owner, or on a document without any.
std::optional<std::string> apply_security(cos::Document& document, const SaveCommand& save) {
  if (save.security == SaveCommand::Security::Keep) return std::nullopt;
  if (document.read_security && document.read_security->restricted()) {
    return "changing the security needs the permissions password";
  }
  if (save.security == SaveCommand::Security::Decrypt) {
    document.remove_encryption();
    return std::nullopt;
  }
  auto request = protection_request(save);
  if (!request) return request.error();
  document.set_password_security(*request);
  return std::nullopt;
}

}  // namespace

std::shared_ptr<const ByteVector> read_document_bytes(const CommonOptions& options, std::ostream& err) {
  std::ifstream in(options.file, std::ios::binary);
  auto bytes = in ? std::make_shared<const ByteVector>(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>())
                  : nullptr;
  if (!bytes || in.bad()) {
    err << "cannot read " << options.file << "\n";
    return nullptr;
  }
  return bytes;
}

SaveCommand::~SaveCommand() {
  wipe_string(user_password);
  wipe_string(owner_password);
}

std::optional<crypt::EncryptionLevel> parse_encryption_level(std::string_view name) {
  if (name == "rc4-40") return crypt::EncryptionLevel::Rc4Key40;
  if (name == "rc4-128") return crypt::EncryptionLevel::Rc4Key128;
  if (name == "aes-128") return crypt::EncryptionLevel::Aes128;
  if (name == "aes-256") return crypt::EncryptionLevel::Aes256;
  return std::nullopt;
}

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

int run_walk(const CommonOptions& options, const WalkCommand& walk, std::ostream& out,
             std::ostream& err) {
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
  if (walk.content) result["content"] = content_round_trip(*document);
  print(out, result, -1);
  return 0;
}

int run_save(const CommonOptions& options, const SaveCommand& save, std::ostream& out,
             std::ostream& err) {
  std::optional<cos::Document> document = open(options, err);
  if (!document) return 1;
  set_info_entries(*document, save.set_info);
  if (auto refused = apply_security(*document, save)) {
    err << *refused << "\n";
    return 1;
  }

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
  print(out,
        {{"output", save.out},
         {"bytes", bytes->size()},
         {"incremental", incremental},
         {"encrypted", document->security_changed ? document->write_security != nullptr
                                                  : document->read_security != nullptr}},
        -1);
  return 0;
}

}  // namespace pdfdrell::inspect
