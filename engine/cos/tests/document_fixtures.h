// Documents over hand-written files for the loader's tests, with the index
// given directly so that a test shows one fault of the loading alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/cos/document.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos::testing {

inline std::shared_ptr<const ByteVector> shared_bytes(std::string_view text) {
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

// A document over `file` whose merged index holds `entries`; nothing else of
// the file (trailer, chain) is read.
inline Document document_over(std::string_view file, XrefEntryMap entries) {
  Document d = Document::blank(shared_bytes(file));
  d.xref_index = std::make_shared<const XrefIndex>(XrefIndex::merged(std::move(entries)));
  return d;
}

inline Object parse_text(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  return o ? std::move(*o) : Object();
}

}  // namespace pdfdrell::cos::testing
