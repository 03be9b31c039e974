// MuPDF's reading of an inline image, for the content component: where the
// image's data starts and ends and where its "EI" is, exactly as MuPDF's
// interpreter finds them when it draws the page.
#include <cstring>
#include <optional>

#include "engine/content/interpreter_route.h"
#include "engine/render/detail/mupdf/context_internal.h"
#include "engine/render/detail/mupdf/interpreter.h"

namespace pdfdrell::render::detail {
namespace mu {
void install_content_reader() noexcept;
}

namespace {

// Decoding the image to find its end may allocate this much.
constexpr std::uint64_t kAllocationLimit = 256u << 20;

// A blank document to parse the image dictionary against; one per thread.
struct ScratchDocument {
  pdf_document* doc = nullptr;
  ~ScratchDocument() {
    if (doc == nullptr) return;
    if (fz_context* ctx = mu::thread_context()) {
      fz_try(ctx) { pdf_drop_document(ctx, doc); }
      fz_catch(ctx) {}
    }
  }
};

pdf_document* shim_scratch(fz_context* ctx) noexcept {
  pdf_document* doc = nullptr;
  fz_var(doc);
  fz_try(ctx) { doc = pdf_create_document(ctx); }
  fz_catch(ctx) { doc = nullptr; }
  return doc;
}

struct Positions {
  int is_inline_image = 0;
  std::int64_t data_begin = 0;
  std::int64_t data_end = 0;
  std::int64_t end = 0;
};

// The same steps as MuPDF's interpreter after "BI": the dictionary up to
// "ID", one white-space byte (CR LF counts as one), the image data as the
// image loader consumes it, then the first "EI" followed by white space or
// a delimiter.
int shim_read(fz_context* ctx, pdf_document* doc, const unsigned char* data, std::size_t size,
              Positions* out) noexcept {
  fz_stream* stm = nullptr;
  pdf_obj* dict = nullptr;
  fz_image* image = nullptr;
  pdf_lexbuf buf;
  int ok = 0;
  fz_var(stm);
  fz_var(dict);
  fz_var(image);
  fz_var(ok);
  pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
  fz_try(ctx) {
    stm = fz_open_memory(ctx, data, size);
    const pdf_token tok = pdf_lex(ctx, stm, &buf);
    if (tok == PDF_TOK_KEYWORD && std::strcmp(buf.scratch, "BI") == 0) {
      dict = pdf_parse_dict(ctx, doc, stm, &buf);
      int ch = fz_read_byte(ctx, stm);
      if (ch == '\r' && fz_peek_byte(ctx, stm) == '\n') fz_read_byte(ctx, stm);
      out->data_begin = fz_tell(ctx, stm);
      image = pdf_load_inline_image(ctx, doc, nullptr, dict, stm);
      out->data_end = fz_tell(ctx, stm);
      int found = 0;
      ch = fz_read_byte(ctx, stm);
      while (ch != EOF && !found) {
        while (ch != 'E' && ch != EOF) ch = fz_read_byte(ctx, stm);
        if (ch == 'E') {
          ch = fz_read_byte(ctx, stm);
          if (ch == 'I') {
            const int next = fz_peek_byte(ctx, stm);
            if (next == EOF || next <= 32 || next == '<' || next == '/') found = 1;
          }
        }
      }
      if (found) {
        out->is_inline_image = 1;
        out->end = fz_tell(ctx, stm);
        ok = 1;
      }
    } else {
      out->end = fz_tell(ctx, stm);
      ok = 1;
    }
  }
  fz_always(ctx) {
    fz_drop_image(ctx, image);
    pdf_drop_obj(ctx, dict);
    fz_drop_stream(ctx, stm);
    pdf_lexbuf_fin(ctx, &buf);
  }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

std::optional<content::FirstInstruction> read_first_instruction(ByteSpan content) noexcept {
  fz_context* ctx = mu::thread_context();
  if (ctx == nullptr || content.empty()) return std::nullopt;
  thread_local ScratchDocument scratch;
  if (scratch.doc == nullptr) scratch.doc = shim_scratch(ctx);
  if (scratch.doc == nullptr) return std::nullopt;

  mu::JobScope scope(kAllocationLimit, nullptr, nullptr);
  Positions p;
  if (!shim_read(ctx, scratch.doc, content.data(), content.size(), &p)) return std::nullopt;
  const auto size = static_cast<std::int64_t>(content.size());
  if (p.data_begin < 0 || p.data_end < p.data_begin || p.data_end > size || p.end < 0 ||
      p.end > size)
    return std::nullopt;
  content::FirstInstruction out;
  out.is_inline_image = p.is_inline_image != 0;
  if (out.is_inline_image) {
    out.raw_data = content.subspan(static_cast<std::size_t>(p.data_begin),
                                   static_cast<std::size_t>(p.data_end - p.data_begin));
  }
  out.end = static_cast<std::size_t>(p.end);
  return out;
}

}  // namespace

namespace mu {
void install_content_reader() noexcept {
  content::install_first_instruction_reader(&read_first_instruction);
}
}  // namespace mu

namespace {
// Every program that links this seam reads inline images as MuPDF does from
// the start; MuPDF itself is set up on the first question.
[[maybe_unused]] const bool g_installed = (mu::install_content_reader(), true);
}  // namespace

void install_interpreter_content_reader() noexcept {
  // Setting MuPDF up installs the reader; a failed set-up leaves none.
  if (mu::thread_context() != nullptr) mu::install_content_reader();
}

}  // namespace pdfdrell::render::detail
