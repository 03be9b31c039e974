#include "engine/fonts/standard14.h"

#include <string>

namespace pdfdrell::fonts {

namespace {

StandardFont family_face(StandardFont family, int style) {
  return static_cast<StandardFont>(static_cast<int>(family) + style);
}

}  // namespace

Standard14Match match_standard14(std::string_view font_name) {
  if (auto plus = font_name.rfind('+'); plus != std::string_view::npos) {
    font_name.remove_prefix(plus + 1);
  }
  std::string key;
  for (char c : font_name) {
    if (c >= 'A' && c <= 'Z') {
      key.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key.push_back(c);
    }
  }
  auto has = [&](std::string_view word) { return key.find(word) != std::string::npos; };
  int style = (has("bold") ? 1 : 0) + (has("italic") || has("oblique") ? 2 : 0);

  if (has("symbol")) return Standard14Match::exact(StandardFont::Symbol);
  if (has("zapf") || has("dingbat")) return Standard14Match::exact(StandardFont::ZapfDingbats);
  if (has("courier")) return Standard14Match::exact(family_face(StandardFont::Courier, style));
  if (has("mono")) return Standard14Match::generic(family_face(StandardFont::Courier, style));
  if (has("times")) return Standard14Match::exact(family_face(StandardFont::TimesRoman, style));
  if (has("serif") && !has("sans")) {
    return Standard14Match::generic(family_face(StandardFont::TimesRoman, style));
  }
  if (has("roman")) return Standard14Match::generic(family_face(StandardFont::TimesRoman, style));
  if (has("helvetica") || has("arial")) {
    return Standard14Match::exact(family_face(StandardFont::Helvetica, style));
  }
  return Standard14Match::no_match();
}

}  // namespace pdfdrell::fonts
