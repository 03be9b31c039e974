// MuPDF's contexts as the render component uses them: one process-wide base
// context made on first use and never dropped (render workers are never
// joined, so nothing could tell when the last one is done with it), and one
// clone per thread, dropped when the thread ends.
//
// Everything here is free of MuPDF types so that the rest of the component
// can set up a job without seeing the library.
#pragma once

#include <cstdint>

namespace pdfdrell::render::detail::mu {

// The kinds the adapter sorts MuPDF's warning sentences into, numbered as the
// interpreter's own warning vocabulary.
enum class InterpreterWarning : std::uint8_t {
  Syntax = 0,             // content or object syntax that was read around
  Other = 1,              // anything not sorted below
  Font = 2,               // a font could not be loaded or was substituted
  ImageDecode = 3,        // image data could not be decoded
  UnsupportedFeature = 4, // something the interpreter does not draw
  ResourceLimit = 5,      // a limit or a failed allocation cut something off
  ContentCutShort = 6,    // the content stream ended early or was abandoned
};

// Receives the warnings of the job running on this thread. Called from inside
// MuPDF: must not throw.
using WarningSink = void (*)(void* user, InterpreterWarning kind) noexcept;

// What one job on this thread is allowed to allocate through MuPDF.
struct JobBudget {
  std::uint64_t limit = 0;
  std::uint64_t used = 0;
  bool refused = false;   // an allocation was refused: the job ran out of memory
  // MuPDF said it stopped reading data early (a stream ended or broke off,
  // or content was skipped after errors), whatever kind the warning has.
  bool data_cut_short = false;
  std::uint64_t token = 0;
};

// Installs a budget and a warning sink for the job running on this thread
// for the scope's lifetime, and forgets warnings that MuPDF held back from an
// earlier job (it suppresses a message equal to the previous one).
class JobScope {
 public:
  JobScope(std::uint64_t allocation_limit, WarningSink sink, void* sink_user) noexcept;
  ~JobScope();
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  const JobBudget& budget() const noexcept { return budget_; }

 private:
  JobBudget budget_;
  JobBudget* previous_budget_;
  WarningSink previous_sink_;
  void* previous_user_;
};

// Sorts one MuPDF warning sentence; nothing for a "... repeated N times"
// summary.
bool classify_warning(const char* message, InterpreterWarning& kind) noexcept;

// Whether a MuPDF warning says that data was read only in part.
bool says_data_cut_short(const char* message) noexcept;

}  // namespace pdfdrell::render::detail::mu
