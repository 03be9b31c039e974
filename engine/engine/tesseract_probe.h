// The background check whether the external tesseract program can run: at
// most one check at a time, coordinated by one process-wide flag. The check
// itself (finding the program, running it, filling the cache) belongs to the
// recognition component, which hands it in.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::engine {

// The recognition component's engine interface, completed there.
class OcrEngine;

// Runs the check for the program path (none: the default search) and stores
// its answer in the cache before it returns; the engine found, or none.
using TesseractCheck = std::function<std::shared_ptr<OcrEngine>(std::optional<std::string_view>)>;

// True from the claim until the probe's body has finished.
std::atomic<bool>& tesseract_probe_running();

// The whole work of the probe thread: the check, the handle released at once
// (the cache keeps its own), then the flag cleared with release ordering so
// that the cache's answer is visible before the flag reads false.
void tesseract_probe_body(std::optional<std::string> path, const TesseractCheck& check);

// Claims the flag and starts the "pdfdrell-tesseract-probe" thread, detached.
// False when a probe is already running; the flag is cleared again when the
// thread cannot be created.
bool start_tesseract_probe(std::optional<std::string> path, TesseractCheck check);

}  // namespace pdfdrell::engine
