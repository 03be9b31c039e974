// The one way the UI writes a file: staged beside the target and moved into
// place once flushed, so that a failure at any step leaves the old file as
// it was. Also the two file steps of the recognition review's dictionary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::ui::app {

// The error's text is what callers show.
Expected<void, platform::SystemError> stage_output_file_ui(const std::filesystem::path& target,
                                                           ByteSpan bytes);

// "{folder}/ocr-dictionary-{language}.txt"; the language is 1 to 32 ASCII
// letters and hyphens.
Expected<std::filesystem::path, std::string> ocr_dictionary_path(const std::filesystem::path& folder,
                                                                 std::string_view language);

// The largest dictionary the reader accepts, and one byte more, so that the
// reader can tell a file of more than 4 MiB from one of exactly 4 MiB.
inline constexpr std::size_t kDictionaryReadCap = (std::size_t{4} << 20) + 1;
// The file's UTF-8 text, at most kDictionaryReadCap bytes of it; a missing
// file reads as an empty text.
Expected<std::string, std::string> read_text_file_capped(const std::filesystem::path& path);

}  // namespace pdfdrell::ui::app
