// The program's threads start through the shared helper of engine/base.
#pragma once

#include "engine/base/threads.h"

namespace pdfdrell::startup {

using pdfdrell::default_thread_stack_size;
using pdfdrell::kDefaultThreadStack;
using pdfdrell::kThreadStackVariable;
using pdfdrell::parse_thread_stack_size;
using pdfdrell::start_detached_thread;

}  // namespace pdfdrell::startup
