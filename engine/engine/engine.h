// The engine: the open sessions by document id and the settings every
// opening and change reads. The UI holds one, the automation context another.
// Other components add operations over it as free functions taking Engine&.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/engine/dates.h"
#include "engine/engine/dispatcher.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/features.h"
#include "engine/engine/open_context.h"
#include "engine/engine/open_error.h"
#include "engine/engine/session.h"
#include "engine/engine/xfa_batch.h"
#include "engine/render/inspect/action.h"

namespace pdfdrell::engine {

// What a committed batch reports besides the change itself.
struct BatchOutcome {
  // Messages of parts of the operation that were refused while the rest went on.
  std::vector<std::string> refusals;
};

class Engine {
 public:
  // No sessions, ids from 1, no date format, a new empty trust list, script
  // time factor unset, JavaScript on.
  Engine();
  Engine(Engine&&) noexcept;
  Engine& operator=(Engine&&) noexcept;
  ~Engine();

  // ---- sessions ----
  const std::vector<std::unique_ptr<Session>>& sessions() const noexcept { return sessions_; }
  // The first session with the id, or null.
  Session* find(std::uint64_t id) noexcept;
  const Session* find(std::uint64_t id) const noexcept;
  // Gives the session the next id (the first is 1; ids are never reused),
  // hands it the engine's trust list and validation settings when it was
  // opened with others, and appends it. Its id.
  std::uint64_t add_session(Session session);
  // Drops the session with everything it holds; the others keep their ids
  // and order. Whether there was one.
  bool close(std::uint64_t id);

  // ---- opening ----
  // The context of an opening, from the engine's clock and settings.
  SessionOpenContext open_context() const;
  // Opens the bytes into a new session under a guard: an internal failure of
  // the opening becomes Unreadable "reading it failed unexpectedly (...)".
  // The new id, or the error; nothing is added on failure.
  Expected<std::uint64_t, OpenError> open_bytes(std::string display_name,
                                                std::optional<std::string> path,
                                                std::shared_ptr<const ByteVector> bytes,
                                                std::optional<std::string_view> password);

  // ---- changes ----
  // Applies `op` to a working copy of the session's document and, when it
  // succeeds, makes it the session's document as one undo step labelled
  // `op.label()`. A refusal changes nothing: document, undo and redo stay.
  Expected<BatchOutcome, EngineError> apply_batch(std::uint64_t id, const EditOp& op);
  // The operations as one Batch under `label`.
  Expected<BatchOutcome, EngineError> apply_batch(std::uint64_t id, std::vector<EditOp> ops,
                                                  std::string label);
  Expected<void, EngineError> try_apply_batch(std::uint64_t id, const EditOp& op);
  Expected<void, EngineError> try_apply_batch(std::uint64_t id, std::vector<EditOp> ops,
                                              std::string label);
  // Steps back (or forward) one entry; the step's label. Empty stacks answer
  // NothingToUndo / NothingToRedo and change nothing.
  Expected<UndoLabel, EngineError> undo(std::uint64_t id);
  Expected<UndoLabel, EngineError> redo(std::uint64_t id);

  // ---- documents ----
  // Re-reads the session's document from new bytes (same id, same password);
  // a new page list and render pool. The session is unchanged on failure.
  Expected<void, OpenError> reload(std::uint64_t id, std::shared_ptr<const ByteVector> bytes);
  // Lifts the permission restrictions of this session with the owner password.
  Expected<void, EngineError> unlock_with_owner_password(std::uint64_t id, std::string_view password);
  // Stores reading colours (none: the document's own) and restarts the
  // render pool; false for an unknown id or an unchanged value.
  bool set_reading_params(std::uint64_t id, std::optional<render::ReadingParams> params);
  // Applies the layer changes of a SetOCGState action (turn on, off or over,
  // each with its optional-content group) to the session's layer
  // visibility; with `preserve_radio_groups` a layer turned on turns the
  // other layers of its radio groups off. When any visibility changed the
  // render pool restarts with it and the answer is true; false when nothing
  // changed or the document is not open. Groups the document doesn't list
  // are passed over.
  bool set_layer_states(std::uint64_t id,
                        std::span<const std::pair<render::OcgMode, cos::ObjectId>> changes,
                        bool preserve_radio_groups);
  bool apply_layer_states(std::uint64_t id,
                          std::span<const std::pair<render::OcgMode, cos::ObjectId>> changes,
                          bool preserve_radio_groups) {
    return set_layer_states(id, changes, preserve_radio_groups);
  }
  // One layer, by its index in the session's layer list; true only when the
  // document is open, the index is in range and the visibility changed.
  bool set_layer_visible(std::uint64_t id, std::size_t layer, bool visible);
  // Draws the document without (or again with) its comments' appearances;
  // true when the setting changed.
  bool set_comments_hidden(std::uint64_t id, bool hidden);
  // The three texts of signature validity (valid, unknown, invalid); false
  // when they are the ones held.
  bool set_signature_labels(std::string valid, std::string unknown, std::string invalid);
  const std::array<std::string, 3>& signature_labels() const noexcept { return signature_labels_; }

  // The bytes to write to the document's file: the stored bytes when nothing
  // changed, else the document written (incrementally unless it must be
  // written whole) with the save time from the engine's clock.
  Expected<std::shared_ptr<const ByteVector>, EngineError> document_bytes(std::uint64_t id);
  // After the caller wrote `bytes` to `path`: the session takes them as its
  // stored bytes, the path and its file name, is read again from them and
  // has no unsaved changes. `clear_history` empties undo and redo (a signed
  // file, whose earlier states would no longer match its signatures).
  Expected<void, OpenError> adopt_saved_file(std::uint64_t id, std::shared_ptr<const ByteVector> bytes,
                                             std::string path, bool clear_history = false);
  // Every session with unsaved changes not yet snapshotted, in session order,
  // with its current bytes; each listed session counts as snapshotted. A
  // session whose bytes can't be written is skipped and keeps its counters.
  struct UnsavedSnapshot {
    std::string display_name;
    std::optional<std::string> path;
    std::shared_ptr<const ByteVector> bytes;
    std::uint64_t id = 0;
    bool encrypted = false;
  };
  std::vector<UnsavedSnapshot> collect_unsaved_snapshots();

  // The document written whole. A signed document is refused (rewriting it
  // would invalidate its signatures), and so is one with a rewrite refusal
  // or a read-only reason of its own.
  Expected<std::shared_ptr<const ByteVector>, EngineError> rewritten_bytes(std::uint64_t id);
  // Opens the file as it stood at the end of saved revision `n` (1 = oldest)
  // as a new session "{name} (revision {n}).pdf"; its id.
  Expected<std::uint64_t, EngineError> open_revision(std::uint64_t id, std::uint64_t n);

  // Reads the session's structure report again when a change made it stale;
  // always clears the stale mark. Nothing for an unknown id.
  void refresh_document_report(std::uint64_t id) {
    if (Session* s = find(id)) s->refresh_report();
  }

  // ---- feature operations (features.cpp) ----
  // Finds and replaces text on the pages; changes nothing itself: the
  // report carries the operation to apply.
  Expected<ReplaceReport, EngineError> replace_text(std::uint64_t id, std::span<const PageIndex> pages,
                                                    const ReplaceRequest& request,
                                                    const ReplaceTarget& target,
                                                    std::span<const std::uint64_t> expected_counts = {});
  // Web addresses in the page text not under a link, in page order; empty
  // for an unknown id.
  std::vector<UnlinkedWebAddress> find_unlinked_web_addresses(std::uint64_t id);
  // XFDF of the comments with their replies, in the given order.
  Expected<std::string, EngineError> export_comments_xfdf(std::uint64_t id,
                                                          std::span<const CommentRef> comments);
  Expected<std::string, EngineError> copy_comments_xfdf(std::uint64_t id,
                                                        std::span<const CommentRef> comments) {
    return export_comments_xfdf(id, comments);
  }
  // Straightens the quadrilateral of a photographed page into an upright
  // picture, cleans it by `level` (0-100) and puts it in place of the page's
  // content as one undo step "Enhance camera image".
  Expected<void, EngineError> enhance_camera_pages(std::uint64_t id, PageIndex page,
                                                   const std::array<OpPoint, 4>& corners,
                                                   CameraMode mode, std::uint8_t level);
  // A PDF of a file: a PDF is kept as it is (it must open without a
  // password); images, text and Office files are converted. Changes no open
  // document. With `refuse_office` Office files are refused.
  Expected<CreatedDocument, EngineError> create_from_file(std::string_view name, SharedBytes bytes,
                                                          bool refuse_office);

  // ---- settings ----
  // Now from the engine's clock and time zone (dates.h has the details).
  std::uint64_t now_unix_seconds() const;
  LocalDateTime now_pdf_date() const;
  using Clock = std::function<std::uint64_t()>;
  // Seconds since 1970-01-01 UTC; when set it replaces the system clock in
  // every "now" of the engine (scripted runs, tests).
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  const Clock& clock() const noexcept { return clock_; }
  // The offset from UTC in minutes at a moment (seconds since 1970); when
  // unset the system's local offset.
  using TimeZone = std::function<std::int32_t(std::uint64_t)>;
  void set_time_zone(TimeZone zone) { time_zone_ = std::move(zone); }
  const TimeZone& time_zone() const noexcept { return time_zone_; }
  // A date pattern for dates the engine writes; exactly "m/d/yyyy" is stored
  // as none. A refused pattern changes nothing.
  Expected<void, std::string> set_date_format(std::string_view pattern);
  const std::optional<std::string>& date_format() const noexcept { return date_format_; }
  // The language of written dates, one of the 35 codes in any ASCII case
  // (stored in the table's spelling); none clears it.
  Expected<void, std::string> set_date_language(std::optional<std::string_view> code);
  const std::optional<std::string>& date_language() const noexcept { return date_language_; }
  const SharedTrustList& trust_list() const noexcept { return trust_list_; }
  const SharedValidationSettings& validation_settings() const noexcept {
    return validation_settings_;
  }
  void set_validation_settings(SharedValidationSettings s) { validation_settings_ = std::move(s); }
  std::optional<std::uint32_t> script_time_factor() const noexcept { return script_time_factor_; }
  void set_script_time_factor(std::optional<std::uint32_t> f) { script_time_factor_ = f; }
  bool javascript_off() const noexcept { return javascript_off_; }
  // Turning scripts off gives every session a private copy of its script
  // state, so that a worker still running can't change the documents.
  void set_javascript_off(bool off);
  bool runtime_highlight() const noexcept { return runtime_highlight_; }
  void set_runtime_highlight(bool on) { runtime_highlight_ = on; }
  // Render pools draw on the caller's thread (automation runs, tests).
  void set_inline_rendering(bool on) { inline_rendering_ = on; }

  // ---- services of other components ----
  void set_dispatcher(std::shared_ptr<OperationDispatcher> d) { dispatcher_ = std::move(d); }
  void set_open_steps(OpenSteps steps) { open_steps_ = std::make_shared<const OpenSteps>(std::move(steps)); }
  void set_xfa_steps(std::shared_ptr<XfaBatchSteps> steps) { xfa_steps_ = std::move(steps); }
  // The editing core's page reads; open sessions get them too.
  void set_page_services(std::shared_ptr<PageEditServices> services);
  // Find and replace, link finding, comment export, photographed pages and
  // documents made from other files.
  void set_feature_services(std::shared_ptr<FeatureServices> services) {
    feature_services_ = std::move(services);
  }
  // The form's terminal fields of a document, in tab order.
  using FieldReader = std::function<std::vector<FormFieldRecord>(const cos::Document&)>;
  void set_field_reader(FieldReader reader) { field_reader_ = std::move(reader); }

 private:
  Expected<std::reference_wrapper<Session>, EngineError> changeable(std::uint64_t id);
  // Hands the session's layer visibility to its render options and draws again.
  void redraw_layers(Session& session);

  std::vector<std::unique_ptr<Session>> sessions_;
  std::uint64_t next_id_ = 0;  // the last id given
  Clock clock_;
  TimeZone time_zone_;
  std::optional<std::string> date_format_;
  std::optional<std::string> date_language_;
  SharedTrustList trust_list_;
  SharedValidationSettings validation_settings_;
  std::optional<std::uint32_t> script_time_factor_;
  bool javascript_off_ = false;
  bool runtime_highlight_ = false;
  bool inline_rendering_ = false;
  std::shared_ptr<OperationDispatcher> dispatcher_;
  std::shared_ptr<const OpenSteps> open_steps_;
  std::shared_ptr<XfaBatchSteps> xfa_steps_;
  FieldReader field_reader_;
  std::shared_ptr<PageEditServices> page_services_;
  std::shared_ptr<FeatureServices> feature_services_;
  std::array<std::string, 3> signature_labels_;

  // Reads the session's fields again and brings the field serial numbers of
  // its script state up to date; a poisoned state is skipped.
  void refresh_fields(Session& session);
};

// The current time as an opening reads it: the engine's clock when set,
// else the system's.
struct EngineTime {
  bool after_epoch = true;
  std::uint64_t seconds = 0;
};
EngineTime system_time();

}  // namespace pdfdrell::engine
