// The zone identifier of a saved attachment: Windows warns before opening a
// file that came from the Internet, and an attachment taken out of a document
// is as trusted as the document was. Here it is kept as the extended
// attribute "user.Zone.Identifier".
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform {

inline constexpr std::string_view kZoneStreamName = "Zone.Identifier";
// Zone 3 is the Internet zone, assumed when nothing better is known.
inline constexpr std::string_view kDefaultZoneIdentifier = "[ZoneTransfer]\r\nZoneId=3\r\n";
inline constexpr std::size_t kMaxZoneIdentifierBytes = 65536;

// The source's zone identifier, exactly as stored, when it names a zone.
std::optional<ByteVector> read_zone_identifier(const std::filesystem::path& source);

// Gives the target the source's zone identifier, or the Internet zone.
Expected<void, SystemError> write_zone_identifier(
    const std::filesystem::path& target, const std::optional<std::filesystem::path>& source);

namespace detail {
// Whether the text has a ZoneId of 1 to 10 digits inside its [ZoneTransfer] section.
bool names_a_zone(std::string_view content);
}  // namespace detail

}  // namespace pdfdrell::platform
