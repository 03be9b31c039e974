#include "engine/ui/app/links.h"

#include <vector>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::app {
namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool trimmed_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xa0 ||
         c == 0x3000 || c == 0x2028 || c == 0x2029;
}

// Characters a reader cannot see, or that change what is shown around them.
bool hidden(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;  // controls
  if (c == 0xad || c == 0x34f || c == 0x61c || c == 0x115f || c == 0x1160 || c == 0x17b4 ||
      c == 0x17b5 || c == 0x180e || c == 0x3164 || c == 0xfeff || c == 0xffa0) {
    return true;
  }
  if (c >= 0x200b && c <= 0x200f) return true;  // zero-width and direction marks
  if (c >= 0x202a && c <= 0x202e) return true;  // bidirectional embeddings
  if (c >= 0x2060 && c <= 0x206f) return true;  // invisible operators and isolates
  if (c >= 0xfe00 && c <= 0xfe0f) return true;  // variation selectors
  if (c >= 0xfff9 && c <= 0xfffb) return true;  // interlinear annotation
  if (c >= 0xe0000 && c <= 0xe0fff) return true;  // tags and more variation selectors
  if (c == 0x2800) return true;                  // braille blank
  return false;
}

// Characters no complete web address holds unescaped.
bool breaks_web_address(char c) {
  return c == ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' ||
         c == '|' || c == '}';
}

bool complete_web_address(std::string_view rest) {
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  for (const char c : rest) {
    if (breaks_web_address(c)) return false;
  }
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view after = host.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return false;
    for (const char c : host.substr(1, close - 1)) {
      if (!(ascii_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f') || c == ':' || c == '.')) return false;
    }
    host = host.substr(0, close + 1);
    authority = after;
  } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    authority = host.substr(colon);
    host = host.substr(0, colon);
  } else {
    authority = {};
  }
  if (authority.starts_with(':')) {
    for (const char c : authority.substr(1)) {
      if (!ascii_digit(c)) return false;
    }
  }
  if (host.empty()) return false;
  if (host.front() != '[') {
    for (const char c : host) {
      if (c == '/' || c == '@' || c == ':' || c == '[' || c == ']' || c == '%' || c == '#' || c == '?') {
        return false;
      }
    }
    if (host.find("..") != std::string_view::npos || host.front() == '.') return false;
  }
  return true;
}

int hex_value(char c) {
  if (ascii_digit(c)) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<LinkCheckError::Kind> mail_problem(std::string_view text) {
  if (const auto query = text.find('?'); query != std::string_view::npos) {
    std::string_view params = text.substr(query + 1);
    while (true) {
      const auto amp = params.find('&');
      const std::string_view param = params.substr(0, amp);
      std::string name(param.substr(0, param.find('=')));
      for (char& c : name) c = lower(c);
      // Leading blanks would hide the name from a plain comparison.
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
      if (name.starts_with("attach") || name.starts_with("insert")) return LinkCheckError::Kind::AsksToAttach;
      if (amp == std::string_view::npos) break;
      params.remove_prefix(amp + 1);
    }
  }
  const auto open = text.find("=?");
  if ((open != std::string_view::npos && text.find("?=", open + 2) != std::string_view::npos) ||
      text.find('\\') != std::string_view::npos) {
    return LinkCheckError::Kind::EncodedText;
  }
  return std::nullopt;
}

LinkCheckError refusal(LinkCheckError::Kind kind) { return LinkCheckError{kind, 0, {}}; }

}  // namespace

std::string LinkCheckError::text() const {
  switch (kind) {
    case Kind::Empty: return "the address is empty";
    case Kind::TooLong: return "the address is " + std::to_string(count) + " characters long";
    case Kind::Hidden: return "the address contains hidden or invisible characters";
    case Kind::NotComplete: return "the address isn't a complete web or email address";
    case Kind::OtherScheme: return "it is a \u201c" + scheme + ":\u201d address";
    case Kind::AsksToAttach:
      return "it asks your email app to attach or insert a file from your computer";
    case Kind::EncodedText:
      return "it contains encoded text that some email apps turn into other instructions";
  }
  return {};
}

Expected<std::string, LinkCheckError> check_link_address(std::string_view address) {
  using Kind = LinkCheckError::Kind;
  // Invalid UTF-8 is shown with replacement characters, which hide what was there.
  if (!is_valid_utf8(address)) return make_unexpected(refusal(Kind::Hidden));
  std::vector<std::pair<char32_t, std::size_t>> chars;  // code point and its byte offset
  for (std::size_t pos = 0; pos < address.size();) {
    const std::size_t at = pos;
    chars.emplace_back(next_code_point(address, pos), at);
    if (pos == at) break;
  }
  std::size_t first = 0, last = chars.size();
  while (first < last && trimmed_space(chars[first].first)) ++first;
  while (last > first && trimmed_space(chars[last - 1].first)) --last;
  if (first == last) return make_unexpected(refusal(Kind::Empty));
  const std::size_t begin = chars[first].second;
  const std::size_t end = last < chars.size() ? chars[last].second : address.size();
  const std::string trimmed(address.substr(begin, end - begin));
  const std::size_t count = last - first;
  if (count > kMaxLinkCharacters) return make_unexpected(LinkCheckError{Kind::TooLong, count, {}});
  for (std::size_t i = first; i < last; ++i) {
    if (hidden(chars[i].first)) return make_unexpected(refusal(Kind::Hidden));
  }
  const auto colon = trimmed.find(':');
  if (colon == std::string::npos || colon == 0 || !ascii_letter(trimmed[0])) {
    return make_unexpected(refusal(Kind::NotComplete));
  }
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = trimmed[i];
    if (!(ascii_letter(c) || ascii_digit(c) || c == '+' || c == '-' || c == '.')) {
      return make_unexpected(refusal(Kind::NotComplete));
    }
    scheme += lower(c);
  }
  const std::string_view rest = std::string_view(trimmed).substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (!complete_web_address(rest)) return make_unexpected(refusal(Kind::NotComplete));
    return trimmed;
  }
  if (scheme != "mailto") return make_unexpected(LinkCheckError{Kind::OtherScheme, 0, scheme});
  if (rest.empty()) return make_unexpected(refusal(Kind::NotComplete));
  std::string text(rest);
  for (int round = 0; round <= kMaxPercentDecodingRounds; ++round) {
    if (auto problem = mail_problem(text)) return make_unexpected(refusal(*problem));
    if (round == kMaxPercentDecodingRounds) break;
    std::string decoded = percent_decoded(text);
    if (decoded == text) break;
    text = std::move(decoded);
  }
  return trimmed;
}

std::string_view link_asker_label(LinkAsker asker) {
  switch (asker) {
    case LinkAsker::Link: return "A link";
    case LinkAsker::Button: return "A button";
    case LinkAsker::Script: return "A script";
  }
  return "A link";
}

std::string link_refusal_message(LinkAsker asker, const LinkCheckError& error) {
  std::string text = std::string(link_asker_label(asker)) +
                     " in this document tried to open an address Quib Rado won't open: " + error.text() + ".";
  if (error.long_message()) text += " Only web (http, https) and email (mailto) links open from documents.";
  return text;
}

}  // namespace pdfdrell::ui::app

// ---- the application object's side ----

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void AppState::request_open_link(std::string_view address, LinkAsker asker) {
  auto checked = check_link_address(address);
  if (!checked) {
    show_notice(link_refusal_message(asker, checked.error()));
    return;
  }
  // One confirmation at a time; a request while one shows is dropped.
  if (link_confirmation_ || pdf_link_confirmation_pending_) return;
  link_confirmation_ = LinkConfirmation{std::move(*checked), asker};
  if (ui_context_ != nullptr) ui_context_->request_repaint();
}

}  // namespace pdfdrell::ui::app
