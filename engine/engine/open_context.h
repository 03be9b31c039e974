// What opening a document needs from the engine, gathered once per opening
// so that the opening itself can run on a worker without the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/engine/open_error.h"

namespace pdfdrell::engine {

class Session;
struct SessionOpenContext;
class PageEditServices;

// The trusted certificates, each as its DER bytes; shared by the engine and
// its sessions and replaced as a whole.
using TrustList = std::vector<ByteVector>;
using SharedTrustList = std::shared_ptr<const TrustList>;

// The signature-validation settings of the signing component, which
// completes the type; shared like the trust list.
struct ValidationSettings;
using SharedValidationSettings = std::shared_ptr<const ValidationSettings>;

// Steps of the opening that other components add, run in this order after
// the document is parsed and its pages measured: signature status marks on
// the display copy, the tab order of the form, the layout of an XFA form and
// the opening scripts. An unset step is skipped; a failing one fails the
// opening with its error.
struct OpenSteps {
  using Step = std::function<Expected<void, OpenError>(Session&, const SessionOpenContext&)>;
  Step mark_signatures;
  Step read_tab_order;
  Step lay_out_xfa;
  Step run_open_scripts;
};

struct SessionOpenContext {
  // The current time: whole seconds from 1970-01-01 UTC, in the direction
  // `after_epoch` says.
  bool after_epoch = true;
  std::uint64_t seconds = 0;
  SharedTrustList trust_list;
  SharedValidationSettings validation_settings;
  // The time unit of XFA scripts: opening scripts get 3000 ms times this.
  std::uint32_t script_time_factor = 1;
  // JavaScript is off: no XFA script runs while opening.
  bool scripts_off = false;
  // The runtime-highlight setting new XFA script runs start with.
  bool runtime_highlight = false;

  // How the session's render pool draws: this many worker threads, or on
  // the caller's thread inside poll.
  std::size_t render_workers = 3;
  bool inline_rendering = false;
  std::shared_ptr<const OpenSteps> steps;
  // The editing core's page reads, handed to the session.
  std::shared_ptr<PageEditServices> page_services;
};

// "min(processors, 8) - 1 workers, 1 on a single processor and 3 when the
// count is unknown"; `processors` 0 is unknown.
std::size_t render_worker_count(unsigned processors);

}  // namespace pdfdrell::engine
