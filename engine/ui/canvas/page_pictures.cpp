#include "engine/ui/canvas/page_pictures.h"

#include <chrono>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/threads.h"
#include "engine/engine/session.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr std::string_view kTarget = "pdfdrell_ui::canvas::image_pick";

void collect(PagePictures& pictures) {
  if (!pictures.running) return;
  auto& job = *pictures.running;
  if (job.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  PictureList list;
  try {
    list = job.result.get();
  } catch (...) {
    // The thread ended without sending a list.
  }
  pictures.cached_page = job.page;
  pictures.cached_revision = job.revision;
  pictures.cached = std::move(list);
  pictures.running.reset();
}

}  // namespace

PictureList run_page_pictures_job(PagePicturesJob job) {
  PictureList list;
  try {
    list = engine::read_page_images(job.document, job.page);
  } catch (...) {
    list.clear();
  }
  // The copy goes with the job, whatever happened.
  { [[maybe_unused]] const cos::Document released = std::move(job.document); }
  return list;
}

PictureThreadStarter default_picture_thread_starter() {
  return [](std::function<void()> body) { return start_detached_thread("page-pictures", std::move(body)); };
}

const PictureList* update_page_pictures(PagePictures& pictures,
                                        const std::shared_ptr<toolkit::RepaintSignal>& repaint,
                                        const engine::Session& session, std::uint64_t page,
                                        const PictureThreadStarter& start) {
  const std::uint64_t size = session.bytes() ? session.bytes()->size() : 0;
  return update_page_pictures(pictures, repaint, session.document(), session.revision(), size, page,
                              start);
}

const PictureList* update_page_pictures(PagePictures& pictures,
                                        const std::shared_ptr<toolkit::RepaintSignal>& repaint,
                                        const cos::Document* document, std::uint64_t revision,
                                        std::uint64_t document_bytes, std::uint64_t page,
                                        const PictureThreadStarter& start) {
  collect(pictures);
  const bool current = pictures.cached && pictures.cached_page == page &&
                       pictures.cached_revision == revision;
  if (!pictures.running && !current) {
    const auto settle = [&](PictureList list) {
      pictures.cached_page = page;
      pictures.cached_revision = revision;
      pictures.cached = std::move(list);
    };
    if (document == nullptr) {
      settle({});
    } else if (document_bytes >= kPictureThreadBytes) {
      auto promise = std::make_shared<std::promise<PictureList>>();
      std::future<PictureList> result = promise->get_future();
      auto job = std::make_shared<PagePicturesJob>(PagePicturesJob{document->clone(), page});
      const std::shared_ptr<toolkit::RepaintSignal> wake = repaint;
      const auto started = start([promise, job, wake]() mutable {
        promise->set_value(run_page_pictures_job(std::move(*job)));
        job.reset();
        if (wake) wake->request();
      });
      if (started) {
        pictures.running = PagePictures::Job{page, revision, std::move(result)};
      } else {
        log::warn(kTarget, "page pictures thread: " + started.error());
        settle({});
      }
    } else {
      settle(run_page_pictures_job(PagePicturesJob{document->clone(), page}));
    }
  }
  collect(pictures);
  if (pictures.cached && pictures.cached_page == page && pictures.cached_revision == revision) {
    return &*pictures.cached;
  }
  return nullptr;
}

}  // namespace pdfdrell::ui::canvas
