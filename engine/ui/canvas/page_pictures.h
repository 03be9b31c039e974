// The pictures drawn on a tab's current page, for picking an image on the
// canvas: one cached list per tab, computed at once for small documents and
// on a "page-pictures" thread for big ones, so that a slow page never holds
// up a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/engine/page_reads.h"

namespace pdfdrell::engine {
class Session;
}
namespace pdfdrell::ui::toolkit {
class RepaintSignal;
}

namespace pdfdrell::ui::canvas {

using PictureList = std::vector<engine::PlacedImage>;

// Documents of this many bytes or more are listed on a worker thread.
inline constexpr std::uint64_t kPictureThreadBytes = 8388608;

// One listing: its own copy of the document and the page.
struct PagePicturesJob {
  cos::Document document;
  std::uint64_t page = 0;
};

// The pictures of the job's page; an empty list for a page without
// pictures and for every failure, an internal one included. The document
// copy is released when the job ends.
PictureList run_page_pictures_job(PagePicturesJob job);

// Starts the worker for a job; the error text when no thread could start.
using PictureThreadStarter =
    std::function<Expected<void, std::string>(std::function<void()> body)>;
// A detached thread named "page-pictures".
PictureThreadStarter default_picture_thread_starter();

// The cache of one tab.
struct PagePictures {
  std::uint64_t cached_page = 0;
  std::uint64_t cached_revision = 0;
  std::optional<PictureList> cached;
  struct Job {
    std::uint64_t page = 0;
    std::uint64_t revision = 0;
    std::future<PictureList> result;
  };
  std::optional<Job> running;
};

// The pictures of `page` at the session's current revision when they are
// known; otherwise starts their computation and answers nothing (ask again
// on a later frame, after the repaint the worker asks for).
const PictureList* update_page_pictures(PagePictures& pictures,
                                        const std::shared_ptr<toolkit::RepaintSignal>& repaint,
                                        const engine::Session& session, std::uint64_t page,
                                        const PictureThreadStarter& start = default_picture_thread_starter());

// The same, for a document and revision given directly (the session's
// parts), with the size that decides between inline and a thread.
const PictureList* update_page_pictures(PagePictures& pictures,
                                        const std::shared_ptr<toolkit::RepaintSignal>& repaint,
                                        const cos::Document* document, std::uint64_t revision,
                                        std::uint64_t document_bytes, std::uint64_t page,
                                        const PictureThreadStarter& start);

}  // namespace pdfdrell::ui::canvas
