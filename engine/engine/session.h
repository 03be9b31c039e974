// One open document: its bytes and password, the parsed Document, the page
// geometry and render pool of its display copy, the undo and redo stacks and
// the state that scripts and notices keep. A Session is made by
// Session::open outside any engine and gets its id from Engine::add_session.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/crypt/security_handler.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/open_context.h"
#include "engine/engine/open_error.h"
#include "engine/engine/op_label.h"
#include "engine/engine/operation_helpers.h"
#include "engine/engine/page_reads.h"
#include "engine/engine/password.h"
#include "engine/engine/script_console.h"
#include "engine/engine/script_state.h"
#include "engine/engine/xfa_batch.h"
#include "engine/render/geometry.h"
#include "engine/render/inspect/report.h"
#include "engine/render/options.h"
#include "engine/render/pool.h"

namespace pdfdrell::engine {

// One step of a session's undo or redo stack: its label and the document
// state to return to. The document is a copy sharing its parts with the
// session's, so a step costs the object table, not the file.
struct UndoEntry {
  UndoLabel label;
  cos::Document document;
};

// The undo stack keeps this many steps; the oldest goes first.
inline constexpr std::size_t kMaxUndoSteps = 100;

class Session {
 public:
  // Reads the document (with repair and the password), measures its pages,
  // starts its render pool on the display copy, then runs the later steps of
  // the context. The password is borrowed; the session keeps its own copy.
  static Expected<Session, OpenError> open(const SessionOpenContext& context,
                                           std::string display_name,
                                           std::optional<std::string> path,
                                           std::shared_ptr<const ByteVector> bytes,
                                           std::optional<std::string_view> password);

  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();

  std::uint64_t id() const noexcept { return id_; }
  const std::string& display_name() const noexcept { return display_name_; }
  const std::optional<std::string>& path() const noexcept { return path_; }
  // The bytes last read from or written to the file; compared by identity.
  const std::shared_ptr<const ByteVector>& bytes() const noexcept { return bytes_; }
  // What the render pool draws: the file's bytes, or the document as written
  // after the last change.
  const std::shared_ptr<const ByteVector>& display_bytes() const noexcept { return display_bytes_; }
  const std::optional<Password>& password() const noexcept { return password_; }
  // Null for a session without a parsed document.
  const cos::Document* document() const noexcept { return document_ ? &*document_ : nullptr; }
  const std::vector<render::PageInfo>& pages() const noexcept { return pages_; }
  std::uint64_t page_count() const noexcept { return pages_.size(); }
  const std::optional<std::string>& read_only_reason() const noexcept { return read_only_reason_; }
  // The structure report read at opening (outline, comments, fields, layers,
  // fonts, attachments ...); stale after a change until refreshed.
  const std::shared_ptr<const render::DocumentReport>& report() const noexcept { return report_; }
  bool report_stale() const noexcept { return report_stale_; }
  // Reads the report again from the display copy when it is stale (keeping
  // the old one when that fails) and clears the stale mark.
  void refresh_report();
  // The document's repair warnings in order.
  std::vector<std::string> warnings() const;

  // ---- attachments (session_attachments.cpp) ----
  // The files the document carries, embedded in its name tree or in file
  // attachment comments, in the structure report's order.
  std::span<const render::AttachmentRecord> attachments() const noexcept;
  // The bytes of attachment `index` as the document holds them now, decoded
  // through the object model within the 1 GiB limit; the reason when they
  // can't be read. Reads nothing else and changes nothing.
  Expected<ByteVector, std::string> read_attachment_bytes(std::size_t index) const;

  std::uint64_t revision() const noexcept { return revision_; }
  std::uint64_t generation() const noexcept { return generation_; }
  bool dirty() const noexcept { return dirty_; }
  const std::deque<UndoEntry>& undo_stack() const noexcept { return undo_; }
  const std::deque<UndoEntry>& redo_stack() const noexcept { return redo_; }

  const std::vector<std::string>& notices() const noexcept { return notices_; }
  std::vector<std::string>& notices() noexcept { return notices_; }
  ScriptConsole& script_console() noexcept { return console_; }
  const std::shared_ptr<SharedScriptState>& script_state() const noexcept { return script_state_; }
  // Gives the session a private copy of its script state, so that a worker
  // still holding the old one can no longer reach this document. A poisoned
  // state leaves the session unchanged.
  void detach_script_state();
  // The XFA paths whose next exit event is skipped (set by the last batch).
  const std::vector<std::string>& skipped_exit_paths() const noexcept { return skipped_exit_paths_; }
  // The form's fields in tab order, as last read.
  const std::vector<FormFieldRecord>& fields() const noexcept { return fields_; }

  const SharedTrustList& trust_list() const noexcept { return trust_list_; }
  const SharedValidationSettings& validation_settings() const noexcept {
    return validation_settings_;
  }

  // Whether the document holds signatures, as the signing component found
  // when it validated them.
  bool is_signed() const noexcept { return signed_; }
  void set_signed(bool s) noexcept { signed_ = s; }
  // Why the document may not be written whole, when it may not.
  const std::optional<std::string>& rewrite_refusal() const noexcept { return rewrite_refusal_; }
  void set_rewrite_refusal(std::optional<std::string> text) { rewrite_refusal_ = std::move(text); }

  // ---- permissions (session_security.cpp) ----
  // The security handler's permissions; none for a document without one.
  std::optional<crypt::Permissions> permissions() const;
  bool encrypted() const noexcept;
  bool may_modify() const;
  bool may_copy() const;
  bool may_annotate() const;
  bool printing_permitted() const;
  // Every permission (bits 3-6 and 9-12, mask 0xf3c), or owner access.
  bool all_permitted() const;
  bool can_change_security() const { return all_permitted(); }
  bool has_restrictions() const;
  struct EncryptionDescription {
    std::string method;  // "RC4, 40-bit", "RC4, 128-bit", "AES, 128-bit", "AES, 256-bit", "Attachments only"
    std::uint64_t revision = 0;
    std::int32_t permissions = 0;
    bool all_permissions = false;
    bool opened_as_owner = false;
    bool pending = false;
  };
  // None for a document without encryption.
  std::optional<EncryptionDescription> encryption_description() const;
  // The Info Title, trimmed, unless empty, "untitled" or (without white
  // space) an about:, blob: or data: address; else the file name.
  std::string display_title() const;

  // ---- drawing settings (layers.cpp) ----
  // The document's layers in document order with the visibility the
  // session draws them with.
  const std::vector<LayerEntry>& layers() const noexcept { return layers_; }
  bool comments_hidden() const noexcept { return comments_hidden_; }
  // Copying and printing were found forbidden at opening; read only for a
  // session without a parsed document.
  bool copy_forbidden() const noexcept { return no_copy_; }
  // Why the document could not be parsed, for a session that can only be
  // viewed.
  const std::optional<std::string>& load_error() const noexcept { return load_error_; }

  // ---- page reads (page_reads.cpp) ----
  // Without a parsed document they answer empty or "the document can't be read".
  std::vector<PlacedImage> page_images(PageIndex page) const;
  // Picture `n` of the page as a file: a JPEG as stored, anything else as PNG.
  Expected<ImageFile, EngineError> image_file(PageIndex page, std::uint64_t n) const;
  // The topmost picture whose visible area holds the PDF-space point.
  std::optional<std::uint64_t> image_at_point(PageIndex page, OpPoint point) const;
  Expected<std::vector<ContentItem>, std::string> check_ungroup(PageIndex page) const;
  Expected<ObjectsCopy, EngineError> copy_objects(PageIndex page,
                                                  std::span<const SelectedObject> objects) const;
  Expected<OpPoint, std::string> view_delta_to_pdf(PageIndex page, OpPoint view_delta) const;
  Expected<RichTextCopy, EngineError> copy_html(PageIndex page, const render::PageText& text,
                                                std::uint64_t first, std::uint64_t last) const;
  // The text style of a text field's widget from its default appearance;
  // none for a missing field or widget or one without appearance data.
  std::optional<WidgetTextStyle> widget_text_style(std::string_view field_name,
                                                   std::size_t widget) const;
  Expected<ParagraphDraftBox, std::string> measure_paragraph_draft(PageIndex page,
                                                                   std::uint64_t region,
                                                                   std::string_view draft,
                                                                   const ParagraphEdit& edit) const;
  // Render sources of a changed copy for editing previews; the session's
  // document never changes.
  Expected<render::RenderSource, std::string> source_without_paragraph(PageIndex page,
                                                                       std::uint64_t region) const;
  Expected<render::RenderSource, std::string> render_source_without_paragraph(
      PageIndex page, std::uint64_t region) const {
    return source_without_paragraph(page, region);
  }
  Expected<render::RenderSource, std::string> source_without_added_item(PageIndex page,
                                                                        std::uint64_t index) const;
  Expected<render::RenderSource, std::string> render_source_without_added_text(
      PageIndex page, std::uint64_t index) const;
  Expected<render::RenderSource, std::string> source_without_content_item(PageIndex page,
                                                                          std::uint64_t item) const;
  Expected<render::RenderSource, std::string> source_with_only_content_item(
      PageIndex page, std::uint64_t item) const;
  // The page drawn without the given comments (annotation objects).
  Expected<render::RenderSource, std::string> render_source_without_comment(
      PageIndex page, std::span<const cos::ObjectId> comments) const;
  void set_page_services(std::shared_ptr<PageEditServices> services) {
    page_services_ = std::move(services);
  }

  render::RenderPool* render_pool() noexcept { return pool_ ? &*pool_ : nullptr; }
  // The bytes, password and reading colours a render job opens from.
  render::RenderSource render_source() const;
  const render::RenderOptions& render_options() const noexcept { return render_options_; }

  // Rebuilds what the session derives from its document: the document is
  // written into a new display copy, its pages measured again and a new
  // render pool started. On failure nothing changes; the error text is the
  // writer's or the reader's.
  Expected<void, std::string> reload_derived_state();
  // After a committed change: the document written, read back and drawn
  // by a new render pool (the same as reload_derived_state; a change that
  // rewrites page content goes through write_and_reload, which does the
  // same until signatures are marked on the display copy).
  Expected<void, std::string> rebuild_after_edit() { return reload_derived_state(); }
  Expected<void, std::string> write_and_reload() { return reload_derived_state(); }
  // A new render pool on the current display copy.
  void restart_render_pool();
  // A one-worker pool for an editing preview of a changed copy.
  static render::RenderPool preview_pool(const render::RenderSource& source);

  // Writes a new document whole and reads it back once (1 GiB), checking
  // that its pages survived: the bytes to open it from. "the edited document
  // could not be written: ..." / "... could not be reopened: ...".
  static Expected<std::shared_ptr<const ByteVector>, EngineError> write_and_reopen(
      const cos::Document& document, std::optional<std::string_view> password = {});

 private:
  friend class Engine;
  Session();

  // The display copy of `document` and its pages, or why it can't be made.
  struct Derived {
    std::shared_ptr<const ByteVector> display_bytes;
    std::vector<render::PageInfo> pages;
  };
  // WriteFailed when the writer refuses, ReopenFailed when the written bytes
  // don't read back.
  Expected<Derived, EngineError> derive(const cos::Document& document) const;
  void adopt(Derived derived);

  std::uint64_t id_ = 0;
  std::string display_name_;
  std::optional<std::string> path_;
  std::shared_ptr<const ByteVector> bytes_;
  std::shared_ptr<const ByteVector> display_bytes_;
  std::optional<Password> password_;
  std::optional<cos::Document> document_;
  std::vector<render::PageInfo> pages_;
  std::optional<std::string> read_only_reason_;
  std::shared_ptr<const render::DocumentReport> report_;
  bool report_stale_ = false;
  std::array<std::string, 3> signature_labels_;
  // Copying and printing forbidden, for a session without a parsed document.
  bool no_copy_ = false;
  std::optional<std::string> load_error_;
  std::vector<LayerEntry> layers_;
  std::vector<std::vector<cos::ObjectId>> radio_groups_;
  bool comments_hidden_ = false;
  std::shared_ptr<PageEditServices> page_services_;

  // A copy of the document changed by `edit`, written out as a render
  // source with the session's password and drawing settings.
  template <class Edit>
  Expected<render::RenderSource, std::string> preview_source(Edit&& edit) const;
  bool signed_ = false;
  std::optional<std::string> rewrite_refusal_;

  std::uint64_t revision_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t snapshot_revision_ = 0;
  bool dirty_ = false;
  std::deque<UndoEntry> undo_;
  std::deque<UndoEntry> redo_;

  std::vector<std::string> notices_;
  ScriptConsole console_;
  std::shared_ptr<SharedScriptState> script_state_;
  std::vector<std::string> skipped_exit_paths_;
  std::vector<FormFieldRecord> fields_;

  SharedTrustList trust_list_;
  SharedValidationSettings validation_settings_;

  render::RenderOptions render_options_;
  std::size_t render_workers_ = 1;
  bool inline_rendering_ = false;
  std::optional<render::RenderPool> pool_;
};

}  // namespace pdfdrell::engine
