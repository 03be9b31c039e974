#include "engine/ui/app/open_worker.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/panic.h"

namespace pdfdrell::ui::app {
namespace {

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Expected<ByteVector, std::string> read_regular_file(const std::filesystem::path& path,
                                                    std::uint64_t limit) {
  // Non-blocking so that a FIFO at the path cannot hold the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return make_unexpected(os_text(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return make_unexpected(os_text(code));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return make_unexpected(std::string("not a regular file"));
  }
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    ::close(fd);
    return make_unexpected("the file is larger than " + std::to_string(limit >> 20) + " MiB");
  }
  ByteVector bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return make_unexpected(os_text(code));
    }
    if (n == 0) break;  // shrank while being read
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  // A link is never followed: the readers refuse one too, so its stamp is unknown.
  if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) {
    return std::nullopt;
  }
  FileStamp stamp;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp.changed_ns = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  return stamp;
}

WipedText& WipedText::operator=(WipedText&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

void WipedText::wipe() {
  secure_wipe(text_.data(), text_.size());
  text_.clear();
}

void OpenReplyChannel::send(OpenReply reply) {
  std::lock_guard lock(mutex_);
  if (closed_ || reply_) return;
  reply_.emplace(std::move(reply));
}

void OpenReplyChannel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

OpenReplyChannel::State OpenReplyChannel::poll(std::optional<OpenReply>& out) {
  std::lock_guard lock(mutex_);
  if (reply_) {
    out.emplace(std::move(*reply_));
    reply_.reset();
    closed_ = true;
    return State::Replied;
  }
  return closed_ ? State::Closed : State::Waiting;
}

OpenReplySender& OpenReplySender::operator=(OpenReplySender&& other) noexcept {
  if (this != &other) {
    if (channel_) channel_->close();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

OpenReplySender::~OpenReplySender() {
  if (channel_) channel_->close();
}

void OpenReplySender::send(OpenReply reply) {
  if (!channel_) return;
  channel_->send(std::move(reply));
  channel_->close();
  channel_.reset();
}

std::pair<OpenJob, std::shared_ptr<OpenReplyChannel>> OpenJob::make(
    engine::SessionOpenContext settings, std::uint64_t job_id, std::string name,
    std::optional<std::string> path, OpenSource source, std::optional<WipedText> password) {
  auto channel = std::make_shared<OpenReplyChannel>();
  OpenJob job{std::move(settings), OpenReplySender(channel), std::move(name), std::move(path),
              std::move(source),   std::move(password),      job_id};
  return {std::move(job), std::move(channel)};
}

Expected<std::shared_ptr<OpenWorker>, std::string> OpenWorker::start() {
  auto worker = std::make_shared<OpenWorker>();
  auto started = start_detached_thread("pdfdrell-open", [worker] { open_worker_main(worker); });
  if (!started) return make_unexpected(started.error());
  return worker;
}

Expected<void, std::string> OpenWorker::send(OpenJob job, bool first) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return make_unexpected(std::string("the document-open worker has stopped"));
    if (first) {
      queue_.push_front(std::move(job));
    } else {
      if (queue_.size() >= kMaxWaitingJobs) {
        return make_unexpected(std::string("too many documents are waiting to open"));
      }
      queue_.push_back(std::move(job));
    }
  }
  wake_.notify_one();
  return {};
}

void OpenWorker::set_wake_handle(std::shared_ptr<toolkit::RepaintSignal> signal) {
  std::lock_guard lock(mutex_);
  wake_handle_ = std::move(signal);
}

void OpenWorker::stop() {
  std::deque<OpenJob> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
    wake_handle_.reset();
  }
  wake_.notify_all();
  // Dropping the jobs closes their channels, outside the lock.
}

std::size_t OpenWorker::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Expected<engine::Session, engine::OpenError> open_session_guarded(
    const engine::SessionOpenContext& settings, std::string name, std::optional<std::string> path,
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password) {
  try {
    return engine::Session::open(settings, std::move(name), std::move(path), std::move(bytes),
                                 password);
  } catch (...) {
    const std::exception_ptr fault = std::current_exception();
    report_caught_exception(fault);
    return make_unexpected(engine::OpenError::crashed(panic_message(fault)));
  }
}

void open_worker_main(const std::shared_ptr<OpenWorker>& worker) {
  for (;;) {
    std::optional<OpenJob> job;
    {
      std::unique_lock lock(worker->mutex_);
      worker->wake_.wait(lock, [&] { return worker->stopped_ || !worker->queue_.empty(); });
      if (worker->stopped_) return;
      job.emplace(std::move(worker->queue_.front()));
      worker->queue_.pop_front();
    }
    std::shared_ptr<const ByteVector> bytes;
    std::optional<engine::OpenError> failure;
    if (const auto* file = std::get_if<OpenSource::File>(&job->source.where)) {
      auto read = read_regular_file(file->path);
      if (read) {
        bytes = std::make_shared<const ByteVector>(std::move(*read));
      } else {
        failure = engine::OpenError::other(read.error());
      }
    } else {
      bytes = std::get<OpenSource::Bytes>(job->source.where).bytes;
    }
    std::optional<std::string_view> password;
    if (job->password) password = job->password->view();
    if (failure) {
      job->reply.send(OpenReply{job->job_id, make_unexpected(std::move(*failure))});
    } else {
      auto opened = open_session_guarded(job->settings, job->name, job->path, std::move(bytes),
                                         password);
      job->reply.send(OpenReply{job->job_id, std::move(opened)});
    }
    job.reset();  // wipes the password
    std::shared_ptr<toolkit::RepaintSignal> wake;
    {
      std::lock_guard lock(worker->mutex_);
      wake = worker->wake_handle_;
    }
    if (wake) wake->request();
  }
}

}  // namespace pdfdrell::ui::app
