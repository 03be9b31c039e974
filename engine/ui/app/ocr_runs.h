// Text-recognition runs and what becomes of their results: a run started on
// a worker with a progress record the window can cancel, and the reviewed
// words written into the document (a page or all at once, each one undo
// step) or into a new file. The recognition itself and the writing of the
// invisible text layer belong to the recognition component, reached
// through OcrRecogniser; without one every run ends with its refusal.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/render/options.h"

namespace pdfdrell::engine {
class Engine;
}

namespace pdfdrell::ui::app {

struct ReviewWord {
  std::string text;
  std::string engine_name;
  std::int32_t band = 0;
  float confidence = 0;
  // A parallelogram in PDF space: origin, first edge, second edge.
  std::array<double, 2> origin{}, edge1{}, edge2{};
  std::array<double, 2> centre() const {
    return {origin[0] + (edge1[0] + edge2[0]) / 2, origin[1] + (edge1[1] + edge2[1]) / 2};
  }
  friend bool operator==(const ReviewWord&, const ReviewWord&) = default;
};

struct ReviewPage {
  std::uint64_t page = 0;  // the document's page index
  std::vector<ReviewWord> words;
};


inline constexpr std::string_view kOcrNotAvailable = "text recognition is not available in this program yet";

// The pages a run covers: every page, the active tab's current page, or a
// range of pages (1-based, both ends included).
enum class OcrScope : std::uint8_t { AllPages = 0, CurrentPage = 1, PageRange = 2 };

struct OcrOptions {
  OcrScope scope = OcrScope::AllPages;
  std::uint64_t first_page = 1;
  std::uint64_t last_page = 1;
  // Write the reviewed words into a new file instead of the open document.
  bool new_file = false;
  std::optional<std::filesystem::path> output_folder;
  std::string language = "en";
  std::uint8_t option = 0;
};

// Shared by the window and the worker: the run's progress and its cancel flag.
struct OcrProgress {
  std::mutex mutex;
  std::uint64_t page = 0;        // guarded by mutex
  std::uint64_t page_count = 0;  // guarded by mutex
  bool cancel = false;           // guarded by mutex
};

// The worker's answer, once.
struct OcrRunChannel {
  std::mutex mutex;
  std::optional<Expected<std::vector<ReviewPage>, std::string>> result;  // guarded by mutex
  bool finished = false;                                                 // guarded by mutex
};

// What the document looked like when recognition started.
struct OcrCapture {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
  friend bool operator==(const OcrCapture&, const OcrCapture&) = default;
};

// The present words of one recognised page, as the writers take them.
struct ReviewedPage {
  std::uint64_t page = 0;
  std::vector<ReviewWord> words;
};

// What a run needs of the document, prepared on the window's thread.
struct OcrJob {
  render::RenderSource source;
  std::vector<std::uint64_t> pages;  // empty: every page
  std::vector<float> resolutions;    // dots per inch to render each page at
  OcrOptions options;
};

class OcrRecogniser {
 public:
  virtual ~OcrRecogniser() = default;
  // The resolutions to render the pages at; an error when none can be had.
  virtual Expected<std::vector<float>, std::string> scan_resolutions(const engine::Engine& engine,
                                                                     std::uint64_t document_id,
                                                                     std::span<const std::uint64_t> pages) = 0;
  // Runs on the worker: renders and reads the pages, reporting through
  // `progress` and stopping when its cancel flag is set.
  virtual Expected<std::vector<ReviewPage>, std::string> recognise(const OcrJob& job, OcrProgress& progress) = 0;
  // Writes the pages' words into the document as an invisible text layer,
  // one undo step; the number of words written.
  virtual Expected<std::uint64_t, std::string> apply(engine::Engine& engine, std::uint64_t document_id,
                                                     std::span<const ReviewedPage> pages) = 0;
  // A copy of the document with the text layer on those pages.
  virtual Expected<std::shared_ptr<const ByteVector>, std::string> write_document(
      const engine::Engine& engine, std::uint64_t document_id, std::span<const ReviewedPage> pages) = 0;
};

// The recogniser of a build without text recognition: every call answers
// that it is not available.
std::shared_ptr<OcrRecogniser> unavailable_recogniser();

// The document as it is now, for a later check.
std::optional<OcrCapture> ocr_capture(const engine::Engine& engine, std::uint64_t document_id);
// "the document changed since recognition started" when it did.
Expected<void, std::string> check_ocr_capture(const engine::Engine& engine, const OcrCapture& capture);

// "{stem}_ocr.pdf": a final ".pdf" (lower case) is dropped from names longer than three characters.
std::string ocr_copy_name(std::string_view display_name);

// The run's body on its worker: the answer goes into the channel, then the window is woken.
void run_ocr_job(std::shared_ptr<OcrRecogniser> recogniser, OcrJob job, std::shared_ptr<OcrProgress> progress,
                 std::shared_ptr<OcrRunChannel> channel, std::function<void()> wake);

}  // namespace pdfdrell::ui::app
