// What a session's security settings allow, and how they are described.
#include <algorithm>
#include <cctype>

#include "engine/cos/document/objects.h"
#include "engine/cos/text_string.h"
#include "engine/engine/session.h"

namespace pdfdrell::engine {

namespace {
constexpr std::uint32_t kEveryPermission = 0xf3c;
}

std::optional<crypt::Permissions> Session::permissions() const {
  if (!document_ || !document_->read_security) return std::nullopt;
  return crypt::effective_permissions(*document_->read_security);
}

bool Session::encrypted() const noexcept { return document_ && document_->read_security; }

bool Session::may_modify() const {
  if (!document_) return false;
  const auto p = permissions();
  return !p || p->allows(crypt::kPermissionModify);
}

bool Session::may_copy() const {
  if (!document_) return !no_copy_;
  const auto p = permissions();
  return !p || p->allows(crypt::kPermissionCopy);
}

bool Session::may_annotate() const {
  if (!document_) return false;
  const auto p = permissions();
  return !p || p->allows(crypt::kPermissionAnnotate);
}

bool Session::printing_permitted() const {
  if (!document_) return !no_copy_;
  const auto p = permissions();
  return !p || p->allows(crypt::kPermissionPrint);
}

bool Session::all_permitted() const {
  if (!document_) return false;
  const auto p = permissions();
  return !p || p->allows(kEveryPermission);
}

bool Session::has_restrictions() const {
  const auto p = permissions();
  return p && !p->owner_access && (p->bits & kEveryPermission) != kEveryPermission;
}

std::optional<Session::EncryptionDescription> Session::encryption_description() const {
  if (!document_) return std::nullopt;
  // Changed security waits for the next save; until then the settings that
  // save will write are the ones to show, and removed security shows none.
  const bool pending = document_->security_changed;
  const crypt::SharedSecurityHandler& in_force =
      pending ? document_->write_security : document_->read_security;
  if (!in_force) return std::nullopt;
  const crypt::SecurityHandler& h = *in_force;
  const crypt::SecurityDictionary& d = h.dictionary();
  const crypt::Permissions p = crypt::effective_permissions(h);
  EncryptionDescription out;
  if (d.v == 4 || d.v == 5) {
    switch (crypt::crypt_filter_method(h.filter_table(), d.stm_f)) {
      case crypt::CryptMethod::None: out.method = "Attachments only"; break;
      case crypt::CryptMethod::Rc4: out.method = "RC4, 128-bit"; break;
      case crypt::CryptMethod::AesV2: out.method = "AES, 128-bit"; break;
      case crypt::CryptMethod::AesV3: out.method = "AES, 256-bit"; break;
    }
  } else {
    out.method = d.length < 41 ? "RC4, 40-bit" : "RC4, 128-bit";
  }
  out.revision = static_cast<std::uint64_t>(std::max<std::int64_t>(d.r, 0));
  out.permissions = static_cast<std::int32_t>(p.bits);
  // A handler made for saving holds owner rights; that says nothing about
  // how this document was opened, so pending settings never count as full.
  out.all_permissions = !pending && p.owner_access;
  out.opened_as_owner = out.all_permissions;
  out.pending = pending;
  return out;
}

std::string Session::display_title() const {
  std::string fallback = path_ ? path_->substr(path_->find_last_of("/\\") + 1) : display_name_;
  if (fallback.empty()) fallback = display_name_;
  if (!document_) return fallback;
  const cos::Object* info_ref = document_->trailer.find("Info");
  if (!info_ref) return fallback;
  const auto info = cos::resolve_dictionary(*document_, *info_ref);
  if (!info) return fallback;
  const cos::Object* title_object = info->find("Title");
  if (!title_object || !title_object->as_string()) return fallback;
  std::string title = cos::decode_text_string(title_object->as_string()->bytes);
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!title.empty() && space(title.back())) title.pop_back();
  title.erase(title.begin(), std::find_if_not(title.begin(), title.end(), space));
  if (title.empty()) return fallback;
  std::string lower = title;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "untitled") return fallback;
  if (std::none_of(title.begin(), title.end(), space)) {
    for (std::string_view scheme : {"about:", "blob:", "data:"}) {
      if (lower.starts_with(scheme)) return fallback;
    }
  }
  return title;
}

}  // namespace pdfdrell::engine
