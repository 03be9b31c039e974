// Parsing a document with MuPDF: open, password, page list. MuPDF checks the
// password; why a password fails (missing, wrong, unsupported) is worked out
// with our own security handler from the encryption dictionary.
#include <cstring>
#include <string>

#include "engine/crypt/security_handler.h"
#include "engine/render/detail/mupdf/document_internal.h"

namespace pdfdrell::render::detail {
namespace {

using namespace std::chrono_literals;

// What reading the cross-reference data and the page tree may allocate.
constexpr std::uint64_t kParseAllocationLimit = 1073741824;

// ---- shims: no C++ object with a destructor lives in these frames ----

int shim_open(fz_context* ctx, const unsigned char* data, std::size_t size, pdf_document** out,
              char (&message)[256]) noexcept {
  fz_stream* stream = nullptr;
  pdf_document* doc = nullptr;
  int ok = 0;
  fz_var(stream);
  fz_var(doc);
  fz_var(ok);
  fz_try(ctx) {
    stream = fz_open_memory(ctx, data, size);
    doc = pdf_open_document_with_stream(ctx, stream);
    ok = 1;
  }
  fz_always(ctx) { fz_drop_stream(ctx, stream); }
  fz_catch(ctx) {
    mu::copy_caught_message(ctx, message);
    ok = 0;
  }
  *out = ok ? doc : nullptr;
  return ok;
}

void shim_drop(fz_context* ctx, pdf_document* doc) noexcept {
  fz_try(ctx) { pdf_drop_document(ctx, doc); }
  fz_catch(ctx) {}
}

struct RawBytes {
  const char* data = nullptr;
  std::size_t size = 0;
};

constexpr int kMaxCryptFilters = 16;

// The encryption dictionary as views into MuPDF's objects; valid while the
// document lives.
struct RawEncrypt {
  int encrypted = 0;
  RawBytes filter, o, u, oe, ue, perms, stm_f, str_f, eff, id;
  int has_id = 0;
  std::int64_t v = 0, r = 0, length = 0;
  int has_length = 0;
  std::int64_t p = -1;
  int encrypt_metadata = 1;
  int filter_count = 0;
  RawBytes filter_names[kMaxCryptFilters];
  RawBytes filter_methods[kMaxCryptFilters];
  std::int64_t filter_lengths[kMaxCryptFilters];
};

RawBytes name_bytes(fz_context* ctx, pdf_obj* o) {
  if (!pdf_is_name(ctx, o)) return {};
  const char* n = pdf_to_name(ctx, o);
  return {n, std::strlen(n)};
}

RawBytes string_bytes(fz_context* ctx, pdf_obj* o) {
  if (!pdf_is_string(ctx, o)) return {};
  return {pdf_to_str_buf(ctx, o), pdf_to_str_len(ctx, o)};
}

int shim_read_encrypt(fz_context* ctx, pdf_document* doc, RawEncrypt* e) noexcept {
  int ok = 1;
  fz_var(ok);
  fz_try(ctx) {
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    pdf_obj* enc = pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt));
    e->encrypted = doc->crypt != nullptr || pdf_is_dict(ctx, enc);
    if (e->encrypted && pdf_is_dict(ctx, enc)) {
      e->filter = name_bytes(ctx, pdf_dict_get(ctx, enc, PDF_NAME(Filter)));
      e->o = string_bytes(ctx, pdf_dict_get(ctx, enc, PDF_NAME(O)));
      e->u = string_bytes(ctx, pdf_dict_get(ctx, enc, PDF_NAME(U)));
      e->oe = string_bytes(ctx, pdf_dict_gets(ctx, enc, "OE"));
      e->ue = string_bytes(ctx, pdf_dict_gets(ctx, enc, "UE"));
      e->perms = string_bytes(ctx, pdf_dict_gets(ctx, enc, "Perms"));
      e->stm_f = name_bytes(ctx, pdf_dict_get(ctx, enc, PDF_NAME(StmF)));
      e->str_f = name_bytes(ctx, pdf_dict_get(ctx, enc, PDF_NAME(StrF)));
      e->eff = name_bytes(ctx, pdf_dict_gets(ctx, enc, "EFF"));
      e->v = pdf_dict_get_int(ctx, enc, PDF_NAME(V));
      e->r = pdf_dict_get_int(ctx, enc, PDF_NAME(R));
      pdf_obj* length = pdf_dict_get(ctx, enc, PDF_NAME(Length));
      e->has_length = pdf_is_number(ctx, length);
      e->length = pdf_to_int(ctx, length);
      pdf_obj* p = pdf_dict_get(ctx, enc, PDF_NAME(P));
      e->p = pdf_is_number(ctx, p) ? pdf_to_int64(ctx, p) : -1;
      pdf_obj* em = pdf_dict_get(ctx, enc, PDF_NAME(EncryptMetadata));
      e->encrypt_metadata = pdf_is_bool(ctx, em) ? pdf_to_bool(ctx, em) : 1;
      pdf_obj* cf = pdf_dict_get(ctx, enc, PDF_NAME(CF));
      const int n = pdf_is_dict(ctx, cf) ? pdf_dict_len(ctx, cf) : 0;
      for (int i = 0; i < n && e->filter_count < kMaxCryptFilters; ++i) {
        pdf_obj* entry = pdf_dict_get_val(ctx, cf, i);
        const int k = e->filter_count++;
        e->filter_names[k] = name_bytes(ctx, pdf_dict_get_key(ctx, cf, i));
        e->filter_methods[k] = name_bytes(ctx, pdf_dict_get(ctx, entry, PDF_NAME(CFM)));
        e->filter_lengths[k] = pdf_dict_get_int(ctx, entry, PDF_NAME(Length));
      }
    }
    pdf_obj* id = pdf_dict_get(ctx, trailer, PDF_NAME(ID));
    pdf_obj* first = pdf_array_get(ctx, id, 0);
    e->has_id = pdf_is_array(ctx, id) && pdf_is_string(ctx, first);
    e->id = string_bytes(ctx, first);
  }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

int shim_authenticate(fz_context* ctx, pdf_document* doc, const char* password) noexcept {
  int ok = 0;
  fz_var(ok);
  fz_try(ctx) { ok = pdf_authenticate_password(ctx, doc, password) != 0; }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

int shim_count_pages(fz_context* ctx, pdf_document* doc, int* count) noexcept {
  int ok = 1;
  fz_var(ok);
  fz_try(ctx) {
    *count = pdf_count_pages(ctx, doc);
  }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

void read_box(fz_context* ctx, pdf_obj* array, std::array<double, 4>& out, int* found) {
  *found = 0;
  if (!pdf_is_array(ctx, array) || pdf_array_len(ctx, array) < 4) return;
  const double a = pdf_array_get_real(ctx, array, 0);
  const double b = pdf_array_get_real(ctx, array, 1);
  const double c = pdf_array_get_real(ctx, array, 2);
  const double d = pdf_array_get_real(ctx, array, 3);
  out = {a < c ? a : c, b < d ? b : d, a < c ? c : a, b < d ? d : b};
  *found = 1;
}

// A page the tree walk cannot reach keeps US Letter, upright.
void shim_read_page(fz_context* ctx, pdf_document* doc, int index, InterpreterPage* page) noexcept {
  fz_try(ctx) {
    pdf_obj* obj = pdf_lookup_page_obj(ctx, doc, index);
    int found = 0;
    read_box(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(MediaBox)), page->media, &found);
    if (!found) page->media = {0, 0, 612, 792};
    read_box(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(CropBox)), page->crop, &found);
    if (!found) page->crop = page->media;
    pdf_obj* rotate = pdf_dict_get_inheritable(ctx, obj, PDF_NAME(Rotate));
    std::int64_t r = pdf_is_number(ctx, rotate) ? pdf_to_int64(ctx, rotate) : 0;
    r %= 360;
    if (r < 0) r += 360;
    page->quarter_turns = r == 90 ? 1 : r == 180 ? 2 : r == 270 ? 3 : 0;
    pdf_obj* unit = pdf_dict_get(ctx, obj, PDF_NAME(UserUnit));
    page->user_unit = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 1.0f;
  }
  fz_catch(ctx) {
    page->media = {0, 0, 612, 792};
    page->crop = page->media;
    page->quarter_turns = 0;
    page->user_unit = 1.0f;
  }
}

// pdf_load_page_tree would make each lookup constant time, but in this
// MuPDF its map keeps the page objects alive past the document.
void shim_read_pages(fz_context* ctx, pdf_document* doc, InterpreterPage* pages, int count) noexcept {
  for (int i = 0; i < count; ++i) shim_read_page(ctx, doc, i, &pages[i]);
}

// The catalog's /Version, as MuPDF reads it over the header's; 0 without one.
int shim_catalog_version(fz_context* ctx, pdf_document* doc) noexcept {
  int v = 0;
  fz_var(v);
  fz_try(ctx) {
    pdf_obj* version = pdf_dict_getl(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root), PDF_NAME(Version), nullptr);
    const char* text = pdf_to_name(ctx, version);
    if (text[0] >= '1' && text[0] <= '9' && text[1] == '.' && text[2] >= '0' && text[2] <= '9' &&
        text[3] == '\0')
      v = (text[0] - '0') * 10 + (text[2] - '0');
  }
  fz_catch(ctx) { v = 0; }
  return v;
}

int shim_was_repaired(fz_context* ctx, pdf_document* doc) noexcept {
  int r = 0;
  fz_var(r);
  fz_try(ctx) { r = pdf_was_repaired(ctx, doc); }
  fz_catch(ctx) { r = 0; }
  return r;
}

// ---- C++ side ----

ByteVector copy_bytes(const RawBytes& raw) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data);
  return raw.data != nullptr ? ByteVector(p, p + raw.size) : ByteVector();
}

// Key length in bits as the security handler expects it.
std::int64_t key_length(const RawEncrypt& e) {
  if (e.v == 1) return 40;
  if (e.v >= 5) return 256;
  if (e.v == 4) {
    for (int i = 0; i < e.filter_count; ++i) {
      const RawBytes& name = e.filter_names[i];
      if (name.size == 5 && std::memcmp(name.data, "StdCF", 5) == 0) {
        const std::int64_t l = e.filter_lengths[i];
        if (l > 0 && l <= 32) return l * 8;  // crypt filters may count bytes
        if (l >= 40) return l;
      }
    }
    return 128;
  }
  return e.has_length && e.length >= 40 ? e.length : 40;
}

crypt::SecurityDictionary security_dictionary(const RawEncrypt& e) {
  crypt::SecurityDictionary d;
  d.filter = copy_bytes(e.filter);
  d.o = copy_bytes(e.o);
  d.u = copy_bytes(e.u);
  d.oe = copy_bytes(e.oe);
  d.ue = copy_bytes(e.ue);
  d.perms = copy_bytes(e.perms);
  if (e.stm_f.data != nullptr) d.stm_f = copy_bytes(e.stm_f);
  if (e.str_f.data != nullptr) d.str_f = copy_bytes(e.str_f);
  d.eff = copy_bytes(e.eff);
  d.v = e.v;
  d.r = e.r;
  d.length = key_length(e);
  d.p = static_cast<std::int32_t>(e.p);
  d.encrypt_metadata = e.encrypt_metadata != 0;
  for (int i = 0; i < e.filter_count; ++i) {
    d.crypt_filters.push_back(
        {copy_bytes(e.filter_names[i]),
         crypt::crypt_method_from_cfm(std::string_view(e.filter_methods[i].data != nullptr
                                                           ? e.filter_methods[i].data
                                                           : "",
                                                       e.filter_methods[i].size))});
  }
  return d;
}

// MuPDF refuses some encryption dictionaries while opening, before a
// password is asked for.
InterpreterFailure open_failure(const char* message) {
  const bool crypt = std::strstr(message, "crypt") != nullptr;
  if (!crypt) return InterpreterFailure::NoDocument;
  if (std::strstr(message, "invalid") != nullptr || std::strstr(message, "missing") != nullptr)
    return InterpreterFailure::InvalidEncryption;
  return InterpreterFailure::UnsupportedAlgorithm;
}

// The password check; nothing when the document opens with it.
std::optional<InterpreterFailure> unlock(fz_context* ctx, pdf_document* doc,
                                         const RawEncrypt& raw,
                                         std::optional<std::string_view> password) {
  if (!raw.encrypted) return std::nullopt;
  // MuPDF's own check first: after repairing a file (leading junk, say) it
  // may hand back the encryption strings decrypted, and our check of those
  // would refuse a password that opens the file.
  {
    std::string text(password.value_or(std::string_view()));
    const bool opened = shim_authenticate(ctx, doc, text.c_str()) != 0;
    secure_wipe(text.data(), text.size());
    if (opened) return std::nullopt;
  }
  crypt::SecurityDictionary dictionary = security_dictionary(raw);
  // Revisions 2 to 4 mix the file identifier into the key.
  if (dictionary.r <= 4 && !raw.has_id) return InterpreterFailure::MissingIdEntry;
  auto handler = crypt::authenticate(std::move(dictionary), as_bytes(std::string_view(
                                                               raw.id.data ? raw.id.data : "",
                                                               raw.id.size)),
                                     password);
  if (!handler) {
    switch (handler.error().kind) {
      case crypt::CryptError::Kind::WrongPassword: return InterpreterFailure::PasswordProtected;
      case crypt::CryptError::Kind::Unsupported: return InterpreterFailure::UnsupportedAlgorithm;
      case crypt::CryptError::Kind::Malformed: return InterpreterFailure::InvalidEncryption;
    }
  }
  std::string text(password.value_or(std::string_view()));
  bool ok = shim_authenticate(ctx, doc, text.c_str()) != 0;
  secure_wipe(text.data(), text.size());
  if (!ok && (*handler)->known_user_password()) {
    // The owner password of an older revision opens through the user
    // password read out of /O.
    const ByteVector& user = *(*handler)->known_user_password();
    std::string u(user.begin(), user.end());
    ok = shim_authenticate(ctx, doc, u.c_str()) != 0;
    secure_wipe(u.data(), u.size());
  }
  if (!ok) return InterpreterFailure::InvalidEncryption;
  return std::nullopt;
}

std::size_t count_occurrences(ByteSpan data, std::string_view word) {
  std::size_t n = 0;
  const auto* begin = reinterpret_cast<const char*>(data.data());
  std::string_view text(begin, data.size());
  for (std::size_t p = text.find(word); p != std::string_view::npos && n < 2;
       p = text.find(word, p + word.size()))
    ++n;
  return n;
}

Expected<InterpreterParse, InterpreterFailure> parse(std::shared_ptr<const ByteVector> bytes,
                                                     std::optional<std::string_view> password) {
  fz_context* ctx = mu::thread_context();
  if (ctx == nullptr || !bytes) return make_unexpected(InterpreterFailure::NoDocument);
  mu::JobScope scope(kParseAllocationLimit, nullptr, nullptr);

  char message[256] = {};
  pdf_document* doc = nullptr;
  if (!shim_open(ctx, bytes->data(), bytes->size(), &doc, message)) {
    return make_unexpected(open_failure(message));
  }
  InterpreterParse out;
  out.document = std::make_shared<InterpreterDocument>(bytes, doc);

  RawEncrypt raw;
  if (!shim_read_encrypt(ctx, doc, &raw)) return make_unexpected(InterpreterFailure::NoDocument);
  if (auto failure = unlock(ctx, doc, raw, password)) return make_unexpected(*failure);
  out.encrypted = raw.encrypted != 0;

  int count = 0;
  if (!shim_count_pages(ctx, doc, &count) || count < 0) {
    return make_unexpected(InterpreterFailure::NoDocument);
  }
  out.pages.resize(static_cast<std::size_t>(count));
  shim_read_pages(ctx, doc, out.pages.data(), count);
  out.version = shim_catalog_version(ctx, doc);
  out.found_by_rebuilding = shim_was_repaired(ctx, doc) != 0 &&
                            count_occurrences(*bytes, "startxref") >= 2;
  return out;
}

}  // namespace

InterpreterDocument::~InterpreterDocument() {
  if (doc_ == nullptr) return;
  if (fz_context* ctx = mu::thread_context()) {
    mu::JobScope scope(UINT64_MAX, nullptr, nullptr);
    shim_drop(ctx, doc_);
  }
}

std::unique_lock<std::timed_mutex> InterpreterDocument::lock(std::stop_token stop) {
  std::unique_lock<std::timed_mutex> guard(mutex_, std::defer_lock);
  while (!guard.try_lock_for(50ms)) {
    if (stop.stop_requested()) return guard;
  }
  return guard;
}

std::string_view interpreter_failure_name(InterpreterFailure failure) noexcept {
  switch (failure) {
    case InterpreterFailure::MissingIdEntry: return "MissingIDEntry";
    case InterpreterFailure::PasswordProtected: return "PasswordProtected";
    case InterpreterFailure::InvalidEncryption: return "InvalidEncryption";
    case InterpreterFailure::UnsupportedAlgorithm: return "UnsupportedAlgorithm";
    case InterpreterFailure::NoDocument: return "NoDocument";
  }
  return "NoDocument";
}

Expected<InterpreterParse, InterpreterFailure> parse_interpreter_document(
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password) {
  return parse(std::move(bytes), password);
}

}  // namespace pdfdrell::render::detail
