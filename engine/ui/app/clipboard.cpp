#include "engine/ui/app/clipboard.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/base/keyed_hash.h"

namespace pdfdrell::ui::app {
namespace {

// Any fixed key serves: the fingerprint is compared only within this program.
constexpr SipKey kFingerprintKey{0x7175696272616430ull, 0x636c6970626f6172ull};

void append_le64(ByteVector& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r' ||
                        s.back() == '\f' || s.back() == '\v')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string without_carriage_returns_before_line_feeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

Expected<ByteVector, std::string> checked_paste_image(const PasteImage& image) {
  const std::uint64_t w = image.width, h = image.height;
  if (w < 1 || h < 1 || w > kMaxPasteImageSide || h > kMaxPasteImageSide || w * h * 4 > kMaxPasteImageBytes ||
      !image.pixels || image.pixels->size() != w * h * 4) {
    return make_unexpected(std::string(kBadPasteImage));
  }
  return ByteVector(image.pixels->begin(), image.pixels->end());
}

std::uint64_t image_fingerprint(std::uint32_t width, std::uint32_t height, ByteSpan rgba) {
  ByteVector data;
  data.reserve(24 + rgba.size());
  append_le64(data, width);
  append_le64(data, height);
  append_le64(data, rgba.size());
  data.insert(data.end(), rgba.begin(), rgba.end());
  return siphash(1, 3, kFingerprintKey, data);
}

bool has_xfdf_annots(std::string_view text) {
  // An XFDF document whose <annots> element has at least one child element.
  const auto root = text.find("<xfdf");
  if (root == std::string_view::npos) return false;
  std::size_t at = root;
  while ((at = text.find("<annots", at)) != std::string_view::npos) {
    const auto end = text.find('>', at);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = text.substr(at, end - at + 1);
    at = end + 1;
    if (tag.size() > 7 && tag[7] != '>' && tag[7] != ' ' && tag[7] != '/' && tag[7] != '\t' &&
        tag[7] != '\n' && tag[7] != '\r') {
      continue;  // another element whose name starts with "annots"
    }
    if (tag.ends_with("/>")) continue;
    const auto close = text.find("</annots", at);
    const std::string_view body = text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
      if (body[i] == '<' && body[i + 1] != '/' && body[i + 1] != '!' && body[i + 1] != '?') return true;
    }
  }
  return false;
}

bool is_own_object_copy(std::span<const PasteItem> items, const OwnCopyMarker& marker) {
  for (const PasteItem& item : items) {
    if (const auto* text = std::get_if<std::string>(&item)) {
      if (const auto* own = std::get_if<std::string>(&marker)) {
        if (trim_end(without_carriage_returns_before_line_feeds(*text)) != trim_end(*own)) return false;
      } else if (std::holds_alternative<std::monostate>(marker)) {
        if (has_xfdf_annots(*text)) return false;
      } else {
        return false;
      }
    } else {
      const auto& image = std::get<PasteImage>(item);
      if (std::holds_alternative<std::string>(marker)) return false;
      if (const auto* own = std::get_if<std::uint64_t>(&marker)) {
        const ByteSpan pixels = image.pixels ? ByteSpan(*image.pixels) : ByteSpan();
        if (image_fingerprint(image.width, image.height, pixels) != *own) return false;
      }
    }
  }
  return true;
}

std::uint32_t PasteCounters::take(std::uint64_t document_id, std::uint64_t page,
                                  std::uint64_t source_document, std::uint64_t source_page) {
  Entry* entry = nullptr;
  for (Entry& e : entries_) {
    if (e.document_id == document_id && e.page == page) entry = &e;
  }
  if (entry == nullptr) entry = &entries_.emplace_back(Entry{document_id, page, 0});
  const bool own_page = document_id == source_document && page == source_page;
  std::uint32_t count = entry->count;
  if (own_page && count < std::numeric_limits<std::uint32_t>::max()) ++count;
  if (entry->count < std::numeric_limits<std::uint32_t>::max()) ++entry->count;
  return count;
}

}  // namespace pdfdrell::ui::app

// ---- the application object's side ----

#include "engine/base/log.h"
#include "engine/base/threads.h"
#include "engine/render/render_document.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/toolkit/clipboard.h"

namespace pdfdrell::ui::app {

void copy_document_text_worker(std::vector<CopyPageEntry> entries, render::RenderSource source,
                               std::shared_ptr<std::atomic<bool>> cancel,
                               std::shared_ptr<CopyTextChannel> channel,
                               std::shared_ptr<toolkit::RepaintSignal> wake) {
  std::string joined;
  bool first = true;
  std::optional<render::RenderDocument> document;
  bool cancelled = false;
  for (const CopyPageEntry& entry : entries) {
    if (cancel->load(std::memory_order_acquire)) {
      cancelled = true;
      break;
    }
    if (entry.skip) continue;
    std::string text;
    if (entry.cached) {
      text = entry.cached->text();
    } else {
      // The document is parsed once, on the first page that needs it.
      if (!document) document.emplace(render::RenderDocument::open(source.bytes, source.options));
      auto read = document->visit_page_text(entry.page);
      if (!read) continue;
      text = read->text();
    }
    if (!first) joined += '\n';
    joined += text;
    first = false;
  }
  {
    const std::lock_guard lock(channel->mutex);
    if (!cancelled) channel->text = std::move(joined);
    channel->finished = true;
  }
  if (wake) wake->request();
}

void AppState::cancel_clipboard_job() {
  if (clipboard_job_) clipboard_job_->cancel->store(true, std::memory_order_release);
  clipboard_job_.reset();
}

void AppState::pump_clipboard_job(toolkit::Context& context) {
  if (!clipboard_job_) return;
  const std::uint64_t document = clipboard_job_->document_id;
  const bool shown = std::any_of(tabs_.begin(), tabs_.end(), [&](const DocTab& t) { return t.document_id == document; });
  if (!shown) {
    cancel_clipboard_job();
    return;
  }
  // One copy command a pass: the next waits for the window to take it.
  if (context.has_command(toolkit::ViewportCommand::Kind::CopyText)) return;
  std::optional<std::string> text;
  bool finished = false;
  {
    const std::lock_guard lock(clipboard_job_->channel->mutex);
    finished = clipboard_job_->channel->finished;
    text = std::move(clipboard_job_->channel->text);
  }
  if (!finished) {
    context.request_repaint_after(std::chrono::milliseconds(50));
    return;
  }
  clipboard_job_.reset();
  if (text && !text->empty()) context.copy_text(std::move(*text));
}

bool AppState::copy_comments(std::size_t index) {
  if (index >= tabs_.size()) return false;
  const DocTab& tab = tabs_[index];
  if (!tab.selected_comment) return false;
  const engine::CommentRef selected[] = {{tab.selected_comment_page, *tab.selected_comment}};
  auto xfdf = engine_.copy_comments_xfdf(tab.document_id, selected);
  if (!xfdf) {
    set_notice_string(xfdf.error().text());
    return false;
  }
  if (ui_context_ != nullptr) ui_context_->copy_text(*xfdf);
  comment_clipboard_ = CommentClipboard{std::move(*xfdf), 1};
  return true;
}

bool AppState::copy_selected_text(std::size_t index, toolkit::Context* context) {
  cancel_clipboard_job();
  if (index >= tabs_.size()) return false;
  const DocTab& tab = tabs_[index];
  const engine::Session* session = engine_.find(tab.document_id);
  if (tab.all_text_selected) {
    if (!check_copy_allowed(tab.document_id) || session == nullptr) return false;
    std::vector<CopyPageEntry> entries;
    for (std::uint64_t page = 0; page < session->page_count(); ++page) {
      CopyPageEntry entry{page, nullptr, false};
      if (const auto cached = tab.image_cache.page_texts.find(page); cached != tab.image_cache.page_texts.end()) {
        entry.cached = cached->second;
      } else if (tab.image_cache.text_failed.contains(page)) {
        entry.skip = true;
      }
      entries.push_back(std::move(entry));
    }
    ClipboardJob job{std::make_shared<CopyTextChannel>(), std::make_shared<std::atomic<bool>>(false),
                     tab.document_id};
    std::shared_ptr<toolkit::RepaintSignal> wake = context != nullptr ? context->repaint_signal() : nullptr;
    auto started = start_detached_thread(
        "copy-document-text",
        [entries = std::move(entries), source = session->render_source(), cancel = job.cancel,
         channel = job.channel, wake]() mutable {
          copy_document_text_worker(std::move(entries), std::move(source), cancel, channel, wake);
        });
    if (!started) {
      log::warn("pdfdrell_ui", "copying the document's text: " + started.error());
      const std::lock_guard lock(job.channel->mutex);
      job.channel->finished = true;
    }
    clipboard_job_ = std::move(job);
    return true;
  }
  if (!tab.selected_text || tab.selected_text->empty()) return false;
  if (!check_copy_allowed(tab.document_id)) return false;
  // The formatted copy needs the text layout of the editing core; plain
  // text goes through the window's copy command.
  if (context != nullptr) context->copy_text(*tab.selected_text);
  return true;
}

bool AppState::copy_image_to_clipboard(std::uint64_t document_id, std::uint64_t, std::uint64_t) {
  cancel_clipboard_job();
  if (!check_copy_allowed(document_id)) return false;
  show_notice("Copying pictures to the clipboard is not available in this build.");
  return false;
}

void AppState::paste_objects(std::size_t index) {
  if (index >= tabs_.size() || !object_clipboard_) return;
  const std::uint64_t id = tabs_[index].document_id;
  const engine::Session* session = engine_.find(id);
  if (session == nullptr) return;
  if (!check_change_allowed(id, kModifyContents)) return;
  const std::uint64_t page = tabs_[index].current_page;
  auto before = page_object_entries(*session, page);
  const std::vector<panes::ObjectEntry> old_list = before ? std::move(*before) : std::vector<panes::ObjectEntry>{};
  const engine::ObjectsCopy& copy = object_clipboard_->copy;
  const std::uint32_t count = paste_counters_.take(id, page, copy.document_id, copy.page);
  // The engine puts the copy 18 points further down and right for each count.
  const double offset = 18.0 * count;
  const engine::EditOp op(engine::ops::PasteObjects{copy.copy, page, offset, -offset});
  if (!apply_edit(id, op)) return;
  if (index >= tabs_.size()) return;
  const engine::Session* after_session = engine_.find(id);
  if (after_session == nullptr) return;
  auto after = page_object_entries(*after_session, page);
  tabs_[index].select_pasted_objects(page, old_list, after ? *after : std::vector<panes::ObjectEntry>{});
}

Expected<std::vector<panes::ObjectEntry>, std::string> page_object_entries(const engine::Session& session,
                                                                         std::uint64_t page) {
  auto items = session.check_ungroup(page);
  if (!items) return make_unexpected(items.error());
  std::vector<panes::ObjectEntry> out;
  std::uint64_t pictures = 0, texts = 0;
  for (const engine::ContentItem& item : *items) {
    panes::ObjectEntry entry;
    // Pictures and Form artwork are kind 2, text paragraphs kind 1, each
    // counted within its kind as the editing operations count them.
    if (item.kind == engine::ContentItemKind::Text) {
      entry.kind = 1;
      entry.index = texts++;
    } else {
      entry.kind = 2;
      entry.index = pictures++;
    }
    entry.name = item.name;
    entry.identifier = item.identifier;
    entry.bbox = {item.rect.x0, item.rect.y0, item.rect.x1, item.rect.y1};
    out.push_back(std::move(entry));
  }
  return out;
}

bool AppState::check_copy_allowed(std::uint64_t document_id) {
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr || session->may_copy()) return true;
  show_notice(kCopyRefused);
  return false;
}

bool AppState::check_change_allowed(std::uint64_t document_id, std::uint32_t permission_bit) {
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr) return true;
  bool allowed = false;
  if (session->document() != nullptr) {
    const auto permissions = session->permissions();
    allowed = !permissions || permissions->allows(permission_bit);
  }
  if (!allowed) show_notice(kChangeRefused);
  return allowed;
}

bool AppState::copy_selected_text() {
  DocTab* tab = active_doc_tab();
  if (tab == nullptr) return false;
  // The whole document's text is gathered on a worker, reading the pages
  // the view has not read yet.
  if (tab->all_text_selected && active_tab_) return copy_selected_text(*active_tab_, ui_context_);
  const std::optional<std::string> text = tab->collect_selected_text();
  if (!text) {
    show_notice("Select some text first");
    return false;
  }
  if (!check_copy_allowed(tab->document_id)) return false;
  toolkit::set_clipboard_text(*text);
  return true;
}

bool AppState::is_own_object_copy(std::span<const PasteItem> items) const {
  return app::is_own_object_copy(items, own_copy_marker_);
}

void AppState::paste_clipboard_items(std::size_t tab, std::span<const PasteItem> items, bool accept) {
  if (tab >= tabs_.size()) return;
  for (const PasteItem& item : items) {
    if (const auto* text = std::get_if<std::string>(&item)) {
      copied_image_fingerprints_.clear();
      if (!accept) continue;
      if (has_xfdf_annots(*text)) {
        (void)paste_comments(tab, *text, std::nullopt);
      } else if (text->find_first_not_of(" \t\r\n\f\v") == std::string::npos && comment_clipboard_ &&
                 comment_clipboard_->count > 0) {
        (void)paste_comments(tab, std::nullopt, std::nullopt);
      }
      // Any other text is for the text tools, not for the page.
      continue;
    }
    if (!accept) continue;
    auto pixels = checked_paste_image(std::get<PasteImage>(item));
    if (!pixels) {
      // The size text is the program's own, not a catalogue text.
      set_notice(pixels.error());
      continue;
    }
    const PasteImage& image = std::get<PasteImage>(item);
    paste_image(tab, tabs_[tab].current_page, image.width, image.height, std::move(*pixels));
    if (tab >= tabs_.size()) return;
  }
}

void AppState::paste_image(std::size_t tab, std::uint64_t, std::uint32_t, std::uint32_t, ByteVector) {
  if (tab >= tabs_.size() || !check_change_allowed(tabs_[tab].document_id, kModifyContents)) return;
  show_notice("Pasting pictures is not available in this build.");
}

bool AppState::paste_comments(std::size_t tab, std::optional<std::string> xfdf,
                              std::optional<CommentPlacement>) {
  if (tab >= tabs_.size()) return false;
  if (!xfdf) {
    if (!comment_clipboard_) {
      show_notice("Copy comments first");
      return true;
    }
    xfdf = comment_clipboard_->xfdf;
  }
  if (engine_.find(tabs_[tab].document_id) == nullptr) return false;
  if (!check_change_allowed(tabs_[tab].document_id, kAnnotate)) return true;
  // Reading the comments out of XFDF arrives with the form-data exchange.
  show_notice("Pasting comments is not available in this build.");
  return true;
}

}  // namespace pdfdrell::ui::app
