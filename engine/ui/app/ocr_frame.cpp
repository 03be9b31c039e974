// The recognised-text review in the window: starting recognition runs,
// polling them, the review's keys, and carrying out what the review panels
// asked for in a frame, in a fixed order.
#include <algorithm>

#include "engine/base/threads.h"
#include "engine/base/utf8.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/staged_write.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{false, false, true, false, false};
constexpr KeyModifiers kCommand{false, false, false, false, true};

std::vector<std::uint64_t> scope_pages(const OcrOptions& options, std::uint64_t current_page) {
  switch (options.scope) {
    case OcrScope::AllPages: return {};
    case OcrScope::CurrentPage: return {current_page};
    case OcrScope::PageRange: {
      std::vector<std::uint64_t> pages;
      const std::uint64_t first = std::max<std::uint64_t>(options.first_page, 1);
      // A range longer than any document is cut rather than walked.
      const std::uint64_t last = std::min(options.last_page, first + (std::uint64_t{1} << 20));
      for (std::uint64_t p = first; p <= last; ++p) pages.push_back(p - 1);
      return pages;
    }
  }
  return {};
}

}  // namespace

void AppState::set_ocr_recogniser(std::shared_ptr<OcrRecogniser> recogniser) {
  ocr_recogniser_ = recogniser ? std::move(recogniser) : unavailable_recogniser();
}

Expected<void, std::string> AppState::launch_ocr_job(std::uint64_t document_id, std::vector<std::uint64_t> pages,
                                                     const OcrOptions& options) {
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr) return make_unexpected(std::string("the document is no longer open"));
  auto resolutions = ocr_recogniser_->scan_resolutions(engine_, document_id, pages);
  if (!resolutions) return make_unexpected(resolutions.error());
  OcrJob job{session->render_source(), pages, std::move(*resolutions), options};
  auto progress = std::make_shared<OcrProgress>();
  progress->page_count = pages.empty() ? session->page_count() : pages.size();
  auto channel = std::make_shared<OcrRunChannel>();
  std::function<void()> wake;
  if (ui_context_ != nullptr) wake = [signal = ui_context_->repaint_signal()] { signal->request(); };
  auto started = start_detached_thread(
      "pdfdrell-ocr-verify", [recogniser = ocr_recogniser_, job = std::move(job), progress, channel, wake]() mutable {
        run_ocr_job(std::move(recogniser), std::move(job), progress, channel, std::move(wake));
      });
  if (!started) return make_unexpected("the recognition could not start: " + started.error());
  ocr_review_.progress = std::move(progress);
  ocr_review_.run = std::move(channel);
  return {};
}

void AppState::start_ocr_run(std::uint64_t document_id, std::vector<std::uint64_t> pages, OcrOptions options,
                             bool record_first_page) {
  OcrRunSlot slot;
  if (record_first_page && !pages.empty()) {
    slot.first_page = pages.front();
    if (const engine::Session* session = engine_.find(document_id)) slot.revision = session->revision();
  }
  slot.document_id = document_id;
  slot.option = options.option;
  if (engine_.find(document_id) == nullptr) return;
  // A new run replaces the last one's progress record and channel.
  ocr_review_.progress.reset();
  ocr_review_.run.reset();
  ocr_review_.language = options.language;
  auto launched = launch_ocr_job(document_id, pages, options);
  if (!launched) {
    // A job that cannot be prepared does nothing visible; one whose thread
    // could not start ends as a run without an answer.
    if (!launched.error().starts_with("the recognition could not start: ")) return;
    ocr_review_.run = std::make_shared<OcrRunChannel>();
    ocr_review_.run->finished = true;
  }
  ocr_run_ = std::move(slot);
  ocr_review_.document = document_id;
  ocr_review_.capture = ocr_capture(engine_, document_id);
  ocr_review_.state = ReviewState::Running;
  ocr_review_.cancel_requested = false;
  ocr_review_.notice.clear();
  if (!pages.empty()) ocr_review_.current_page = pages.front();
}

void AppState::cancel_batch_recognition() {
  if (!batch_recognition_) return;
  const std::lock_guard lock(batch_recognition_->mutex);
  batch_recognition_->cancel = true;
}

void AppState::poll_ocr_run() {
  if (ocr_review_.state == ReviewState::Running) ocr_review_.poll_run(engine_);
}

void AppState::reload_first_tab_of(std::uint64_t document_id) {
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr) return;
  for (DocTab& tab : tabs_) {
    if (tab.document_id == document_id) {
      tab.reload_pages(session->page_count());
      return;
    }
  }
}

void AppState::read_ocr_review_keys(toolkit::Context& context, OcrReviewActions& actions) {
  toolkit::FrameInput& input = context.input();
  // Shift+F8 first: a plain pattern lets an extra Shift through.
  if (input.consume(kShift, Key::F8)) actions.previous_word = true;
  if (input.consume(kNone, Key::F8)) actions.next_word = true;
  if (input.widget_has_focus()) return;
  if (input.consume(kCommand, Key::T)) actions.toggle_reviewed = true;
  if (input.consume(kCommand, Key::Tab)) actions.cycle_view = true;
  if (input.consume(kCommand, Key::Z)) actions.undo = true;
}

bool AppState::ocr_review_frame(toolkit::Context& context, OcrReviewActions actions) {
  DocTab* tab = active_doc_tab();
  if (!ocr_review_.active || tab == nullptr) {
    ocr_review_.active = false;
    ocr_review_.workspace_stamp = 255;
    return false;
  }
  const auto workspace = static_cast<std::uint8_t>(workspace_);
  if (ocr_review_.workspace_stamp == 255) ocr_review_.workspace_stamp = workspace;
  if (ocr_review_.workspace_stamp != workspace) {
    ocr_review_.active = false;
    ocr_review_.workspace_stamp = 255;
    return false;
  }
  if (ocr_review_.state == ReviewState::None ||
      (ocr_review_.state == ReviewState::Failed && ocr_review_.pages.empty())) {
    ocr_review_.document = tab->document_id;
    ocr_review_.current_page = tab->current_page;
  }
  read_ocr_review_keys(context, actions);
  // The panels of the review draw here once the workflow's panels exist;
  // they add to `actions` as the keys did.
  if (actions.cycle_view) ocr_review_.view_mode = static_cast<std::uint8_t>((ocr_review_.view_mode + 1) % 4);

  OcrReview review = std::exchange(ocr_review_, OcrReview{});
  const auto put_back = [&] { ocr_review_ = std::move(review); };
  if (actions.dismiss_reminder) review.reminder = false;
  if (actions.select_page) {
    review.current_page = *actions.select_page;
    if (review.selected && review.selected->first != *actions.select_page) review.selected.reset();
  }
  if (actions.select_word) review.select_word(actions.select_word->first, actions.select_word->second);
  if (actions.toggle_reviewed) {
    review.set_page_reviewed(review.current_page, !review.pages_reviewed.contains(review.current_page));
  }
  if (actions.next_word) review.step_word(true);
  if (actions.previous_word) review.step_word(false);
  if (actions.undo) review.undo();
  if (actions.edit_word && review.selected) {
    review.edit_word(actions.edit_word->page, actions.edit_word->word, actions.edit_word->text);
    review.select_word(review.selected->first, review.selected->second);
  }
  if (review.selected && actions.removed) review.set_word_removed(review.selected->first, review.selected->second, *actions.removed);
  if (review.selected && actions.verified) {
    review.set_word_verified(review.selected->first, review.selected->second, *actions.verified);
  }
  if (actions.add_to_dictionary && review.selected) {
    const auto [page, word] = *review.selected;
    for (const ReviewPage& p : review.pages) {
      if (p.page == page && word < p.words.size()) {
        review.add_to_dictionary(p.words[word].text, review.language);
        break;
      }
    }
  }
  if (actions.cancel_reread) review.rereading = false;
  if (actions.apply_page) {
    auto applied = review.apply_page(engine_, *ocr_recogniser_, review.current_page);
    if (!applied) {
      set_notice(applied.error());
    } else if (*applied != 0) {
      if (review.document) reload_first_tab_of(*review.document);
      const std::pair<std::string_view, std::string> values[] = {{"n", std::to_string(*applied)}};
      show_notice_fmt("The page's words were applied as one undoable step ({n} words)", values);
    }
  }
  if (actions.clear_page && review.clear_page(review.current_page)) {
    show_notice("The page's words were cleared (undo in the panel)");
  }
  if (actions.run) {
    put_back();
    run_ocr_from_review();
    review = std::exchange(ocr_review_, OcrReview{});
  }
  if (actions.cancel_run) review.cancel_run();
  if (actions.apply_all) {
    put_back();
    accept_ocr_review();
    review = std::exchange(ocr_review_, OcrReview{});
  }
  if (actions.reject && review.reject()) show_notice("OCR results rejected.");
  put_back();
  return true;
}

void AppState::run_ocr_from_review() {
  const DocTab* tab = active_doc_tab();
  OcrReview& review = ocr_review_;
  if (tab == nullptr || review.rereading) return;
  if (review.state != ReviewState::None && review.state != ReviewState::Ready && review.state != ReviewState::Failed) return;
  const bool holds_results =
      review.state == ReviewState::Ready || (review.state == ReviewState::Failed && !review.pages.empty());
  if (holds_results && (!review.document || *review.document != tab->document_id)) {
    review.notice = "Accept or reject the OCR review of the other document before running OCR here";
    return;
  }
  const engine::Session* session = engine_.find(tab->document_id);
  if (session == nullptr) return;
  if (session->read_only_reason()) {
    review.notice = *session->read_only_reason();
    review.state = ReviewState::Failed;
    return;
  }
  const std::vector<std::uint64_t> pages = scope_pages(ocr_options_, tab->current_page);
  const std::uint64_t document = tab->document_id;
  review.progress.reset();
  review.run.reset();
  review.language = ocr_options_.language;
  auto launched = launch_ocr_job(document, pages, ocr_options_);
  if (!launched) {
    // A job that cannot be prepared starts nothing; a thread that cannot
    // start is told in the panel and the status line.
    if (launched.error().starts_with("the recognition could not start: ")) {
      review.notice = launched.error();
      if (review.state == ReviewState::None) review.state = ReviewState::Failed;
      set_notice(launched.error());
    }
    return;
  }
  review.document = document;
  review.current_page = pages.empty() ? 0 : pages.front();
  review.state = ReviewState::Running;
  review.cancel_requested = false;
  review.notice.clear();
  review.capture = ocr_capture(engine_, document);
  review.poll_run(engine_);
}

void AppState::accept_ocr_review() {
  OcrReview& review = ocr_review_;
  if (!ocr_options_.new_file) {
    auto applied = review.apply_all(engine_, *ocr_recogniser_);
    if (!applied) {
      set_notice(applied.error());
      return;
    }
    if (review.document) reload_first_tab_of(*review.document);
    if (*applied != 0) {
      const std::pair<std::string_view, std::string> values[] = {{"n", std::to_string(*applied)}};
      show_notice_fmt("Recognized text applied ({n} words, one undoable step)", values);
    }
    return;
  }
  auto written = review.write_new_file(engine_, *ocr_recogniser_);
  if (!written) {
    set_notice(written.error());
    return;
  }
  auto [bytes, name] = std::move(*written);
  const engine::Session* source = review.document ? engine_.find(*review.document) : nullptr;
  const std::optional<std::string> source_path = source != nullptr ? source->path() : std::nullopt;
  if (!ocr_options_.output_folder) {
    PickerRequest request;
    request.kind = toolkit::PickerKind::SaveFile;
    request.settings.filters = {toolkit::FileFilter{"PDF", {"pdf"}}};
    request.settings.file_name = name;
    request.follow_up = [bytes](AppState& app, std::vector<std::string> files) {
      if (!files.empty()) app.write_output_file(files.front(), *bytes);
    };
    request_picker_for_tab(std::move(request));
    return;
  }
  const std::filesystem::path target = *ocr_options_.output_folder / name;
  std::error_code ec;
  if (source_path && std::filesystem::equivalent(target, *source_path, ec)) {
    show_notice("That is the source file; choose another destination");
    return;
  }
  write_output_file(target, *bytes);
}

void AppState::write_output_file(const std::filesystem::path& target, ByteSpan bytes) {
  const std::string name = target.has_filename() ? lossy_utf8(target.filename().native()) : lossy_utf8(target.native());
  auto written = stage_output_file_ui(target, bytes);
  if (!written) {
    const std::pair<std::string_view, std::string> values[] = {{"name", name}, {"e", written.error().text}};
    show_notice_fmt("Couldn't write {name}: {e}", values);
    return;
  }
  const std::pair<std::string_view, std::string> values[] = {{"name", name}};
  show_notice_fmt("Wrote {name}", values);
}

}  // namespace pdfdrell::ui::app
