// The page interpreter's content reader, as the inline-image reader asks it
// where an image ends. Only the render component may include the interpreter,
// so it installs its reader here at start-up; until one is installed every
// question goes unanswered and the inline-image reader settles the image with
// its own fallback rules.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/base/bytes.h"

namespace pdfdrell::content {

// The interpreter's reading of the first instruction of some content bytes.
struct FirstInstruction {
  bool is_inline_image = false;
  // The image's raw (still encoded) data as the interpreter found it. The
  // answer counts only when this views the very bytes that were handed over:
  // decoded or copied data says nothing about where the image lies.
  ByteSpan raw_data;
  // Where the interpreter stopped reading, counted from the start of the
  // bytes handed over.
  std::size_t end = 0;
};

// Reads the first instruction of `content` only. Nothing when the interpreter
// cannot read one. Must be callable from any thread.
using FirstInstructionReader = std::optional<FirstInstruction> (*)(ByteSpan content) noexcept;

// Installs the reader for the whole process; null removes it. Returns the
// reader it replaced.
FirstInstructionReader install_first_instruction_reader(FirstInstructionReader reader) noexcept;
FirstInstructionReader installed_first_instruction_reader() noexcept;

// Installs a reader for the lifetime of the object and then puts the previous
// one back.
class ScopedFirstInstructionReader {
 public:
  explicit ScopedFirstInstructionReader(FirstInstructionReader reader) noexcept
      : previous_(install_first_instruction_reader(reader)) {}
  ~ScopedFirstInstructionReader() { install_first_instruction_reader(previous_); }
  ScopedFirstInstructionReader(const ScopedFirstInstructionReader&) = delete;
  ScopedFirstInstructionReader& operator=(const ScopedFirstInstructionReader&) = delete;

 private:
  FirstInstructionReader previous_;
};

}  // namespace pdfdrell::content
