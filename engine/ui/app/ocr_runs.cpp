#include "engine/ui/app/ocr_runs.h"
#include <algorithm>

#include "engine/engine/engine.h"
#include "engine/ui/app/ocr_review.h"

namespace pdfdrell::ui::app {
namespace {

class UnavailableRecogniser final : public OcrRecogniser {
 public:
  // The run starts so that its answer, the refusal, reaches the review.
  Expected<std::vector<float>, std::string> scan_resolutions(const engine::Engine&, std::uint64_t,
                                                             std::span<const std::uint64_t>) override {
    return std::vector<float>{};
  }
  Expected<std::vector<ReviewPage>, std::string> recognise(const OcrJob&, OcrProgress&) override {
    return make_unexpected(std::string(kOcrNotAvailable));
  }
  Expected<std::uint64_t, std::string> apply(engine::Engine&, std::uint64_t, std::span<const ReviewedPage>) override {
    return make_unexpected(std::string(kOcrNotAvailable));
  }
  Expected<std::shared_ptr<const ByteVector>, std::string> write_document(const engine::Engine&, std::uint64_t,
                                                                          std::span<const ReviewedPage>) override {
    return make_unexpected(std::string(kOcrNotAvailable));
  }
};

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

std::uint64_t word_count(std::span<const ReviewedPage> pages) {
  std::uint64_t n = 0;
  for (const ReviewedPage& page : pages) n += page.words.size();
  return n;
}

}  // namespace

std::shared_ptr<OcrRecogniser> unavailable_recogniser() { return std::make_shared<UnavailableRecogniser>(); }

std::optional<OcrCapture> ocr_capture(const engine::Engine& engine, std::uint64_t document_id) {
  const engine::Session* session = engine.find(document_id);
  if (session == nullptr) return std::nullopt;
  return OcrCapture{document_id, session->revision()};
}

Expected<void, std::string> check_ocr_capture(const engine::Engine& engine, const OcrCapture& capture) {
  const auto now = ocr_capture(engine, capture.document_id);
  if (!now) return make_unexpected(std::string("the document is no longer open"));
  if (*now != capture) return make_unexpected(std::string("the document changed since recognition started"));
  return {};
}

std::string ocr_copy_name(std::string_view name) {
  if (name.size() > 3 && name.ends_with(".pdf")) name.remove_suffix(4);
  return std::string(name) + "_ocr.pdf";
}

void run_ocr_job(std::shared_ptr<OcrRecogniser> recogniser, OcrJob job, std::shared_ptr<OcrProgress> progress,
                 std::shared_ptr<OcrRunChannel> channel, std::function<void()> wake) {
  auto result = recogniser->recognise(job, *progress);
  {
    const std::lock_guard lock(channel->mutex);
    channel->result = std::move(result);
    channel->finished = true;
  }
  if (wake) wake();
}

// ---- the review's side ----

void OcrReview::cancel_run() {
  if (state != ReviewState::Running || !progress) return;
  cancel_requested = true;
  const std::lock_guard lock(progress->mutex);
  progress->cancel = true;
}

void OcrReview::fail_run(std::string error) {
  state = ReviewState::Failed;
  notice = std::move(error);
  progress.reset();
  run.reset();
}

bool OcrReview::poll_run(const engine::Engine& engine) {
  if (state != ReviewState::Running || !run) return false;
  std::optional<Expected<std::vector<ReviewPage>, std::string>> result;
  {
    const std::lock_guard lock(run->mutex);
    if (!run->finished) return false;
    result = std::move(run->result);
  }
  if (!result) {
    fail_run("the recognition stopped without an answer");
    return true;
  }
  if (!*result) {
    fail_run(result->error());
    return true;
  }
  pages = std::move(**result);
  run.reset();
  progress.reset();
  state = ReviewState::Ready;
  notice.clear();
  if (document && !capture) capture = ocr_capture(engine, *document);
  if (!pages.empty()) current_page = pages.front().page;
  reload_dictionary();
  return true;
}

bool OcrReview::step_word(bool forward) {
  std::vector<WordRef> todo;
  for (const ReviewPage& page : pages) {
    if (pages_reviewed.contains(page.page)) continue;
    for (std::size_t i = 0; i < page.words.size(); ++i) {
      if (present(page.page, i) && !verified.contains({page.page, i})) todo.emplace_back(page.page, i);
    }
  }
  if (todo.empty()) return false;
  // The words keep the pages' order, which is the recognition order.
  std::size_t at = forward ? 0 : todo.size() - 1;
  if (selected) {
    const auto here = std::find(todo.begin(), todo.end(), *selected);
    if (here != todo.end()) {
      const std::size_t i = static_cast<std::size_t>(here - todo.begin());
      at = forward ? (i + 1) % todo.size() : (i + todo.size() - 1) % todo.size();
    }
  }
  select_word(todo[at].first, todo[at].second);
  return true;
}

std::vector<ReviewedPage> OcrReview::reviewed_pages() const {
  std::vector<ReviewedPage> out;
  for (const ReviewPage& page : pages) {
    ReviewedPage reviewed{page.page, {}};
    for (std::size_t i = 0; i < page.words.size(); ++i) {
      if (!trim(page.words[i].text).empty() && !removed.contains({page.page, i})) {
        reviewed.words.push_back(page.words[i]);
      }
    }
    out.push_back(std::move(reviewed));
  }
  return out;
}

Expected<std::uint64_t, std::string> OcrReview::apply_page(engine::Engine& engine, OcrRecogniser& recogniser,
                                                           std::uint64_t page) {
  if (state != ReviewState::Ready || !document || !capture) return 0;
  const std::vector<ReviewedPage> all = reviewed_pages();
  const auto found = std::find_if(all.begin(), all.end(), [&](const ReviewedPage& p) { return p.page == page; });
  if (found == all.end()) return 0;
  if (found->words.empty()) return make_unexpected(std::string("no words are left to apply on this page"));
  if (applied_pages.contains(page)) return 0;
  auto written = [&]() -> Expected<std::uint64_t, std::string> {
    if (capture->document_id != *document) return make_unexpected(std::string("the review belongs to another document"));
    auto checked = check_ocr_capture(engine, *capture);
    if (!checked) return make_unexpected(checked.error());
    return recogniser.apply(engine, *document, std::span<const ReviewedPage>(&*found, 1));
  }();
  if (!written) {
    state = ReviewState::Failed;
    notice = written.error();
    return make_unexpected(written.error());
  }
  applied_pages.insert(page);
  // Later pages are checked against the document as this apply left it.
  capture = ocr_capture(engine, *document);
  return *written;
}

Expected<std::uint64_t, std::string> OcrReview::apply_all(engine::Engine& engine, OcrRecogniser& recogniser) {
  if (state != ReviewState::Ready || !document || !capture) return 0;
  std::vector<ReviewedPage> todo;
  for (ReviewedPage& page : reviewed_pages()) {
    if (!applied_pages.contains(page.page) && !page.words.empty()) todo.push_back(std::move(page));
  }
  if (word_count(todo) == 0) {
    if (!applied_pages.empty()) {
      finish();
      return 0;
    }
    return make_unexpected(std::string("no words are left to apply: every word was removed or empty"));
  }
  auto written = [&]() -> Expected<std::uint64_t, std::string> {
    auto checked = check_ocr_capture(engine, *capture);
    if (!checked) return make_unexpected(checked.error());
    return recogniser.apply(engine, *document, todo);
  }();
  if (!written) {
    state = ReviewState::Failed;
    notice = written.error();
    return make_unexpected(written.error());
  }
  finish();
  return *written;
}

Expected<std::pair<std::shared_ptr<const ByteVector>, std::string>, std::string> OcrReview::write_new_file(
    const engine::Engine& engine, OcrRecogniser& recogniser) {
  if (state != ReviewState::Ready || !document) return make_unexpected(std::string("the review is not ready"));
  if (capture) {
    auto checked = check_ocr_capture(engine, *capture);
    if (!checked) return make_unexpected(checked.error());
  }
  const std::vector<ReviewedPage> all = reviewed_pages();
  if (word_count(all) == 0) {
    return make_unexpected(std::string("no words are left to write: every word was removed or empty"));
  }
  auto bytes = recogniser.write_document(engine, *document, all);
  if (!bytes) return make_unexpected(bytes.error());
  const engine::Session* session = engine.find(*document);
  if (session == nullptr) return make_unexpected(std::string("the document is no longer open"));
  return std::pair{std::move(*bytes), ocr_copy_name(session->display_name())};
}

void OcrReview::finish() {
  const std::optional<std::uint64_t> kept = document;
  const bool reminder_kept = reminder;
  const auto location = dictionary_location;
  const bool was_active = active;
  const std::uint8_t stamp = workspace_stamp;
  *this = OcrReview{};
  document = kept;
  reminder = reminder_kept;
  dictionary_location = location;
  active = was_active;
  workspace_stamp = stamp;
}

bool OcrReview::reject() {
  if (!(state == ReviewState::Ready || (state == ReviewState::Failed && !pages.empty()))) return false;
  finish();
  document.reset();
  return true;
}

}  // namespace pdfdrell::ui::app
