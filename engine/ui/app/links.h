// The check every address a document asks to open goes through, and the
// frame's side of it: a refusal names the asker, an accepted address waits
// for the user's confirmation. Only web (http, https) and mail (mailto)
// addresses pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::ui::app {

inline constexpr std::size_t kMaxLinkCharacters = 2048;
inline constexpr int kMaxPercentDecodingRounds = 8;

struct LinkCheckError {
  enum class Kind : std::uint8_t {
    Empty,
    TooLong,        // carries the character count
    Hidden,
    NotComplete,
    OtherScheme,    // carries the scheme
    AsksToAttach,
    EncodedText,
  };
  Kind kind = Kind::Empty;
  std::uint64_t count = 0;
  std::string scheme;

  std::string text() const;
  // The refusal adds the sentence naming the kinds of links that do open.
  bool long_message() const { return kind != Kind::AsksToAttach && kind != Kind::EncodedText; }
  friend bool operator==(const LinkCheckError&, const LinkCheckError&) = default;
};

// The trimmed address, or why it is refused.
Expected<std::string, LinkCheckError> check_link_address(std::string_view address);

enum class LinkAsker : std::uint8_t { Link = 0, Button = 1, Script = 2 };
std::string_view link_asker_label(LinkAsker asker);

// An accepted address waiting for the confirmation dialog.
struct LinkConfirmation {
  std::string address;
  LinkAsker asker = LinkAsker::Link;
};

// "{who} in this document tried to open an address Quib Rado won't open: {e}." and,
// for the long kinds, the sentence saying which links do open.
std::string link_refusal_message(LinkAsker asker, const LinkCheckError& error);

}  // namespace pdfdrell::ui::app
