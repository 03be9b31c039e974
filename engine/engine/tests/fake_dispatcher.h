// A stand-in for the operation dispatcher: it understands only "Change
// {key}" operations, which set the key in the catalog, and a few keys that
// make it refuse or fail the way real operations can.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/cos/document/objects.h"
#include "engine/crypt/new_encryption.h"
#include "engine/engine/dispatcher.h"
#include "engine/engine/object_updates.h"

namespace pdfdrell::engine::testing {

class FakeDispatcher : public OperationDispatcher {
 public:
  // Keys the fake reacts to instead of setting them.
  static constexpr std::string_view kRefuse = "refuse";      // refuses untouched
  static constexpr std::string_view kHalfway = "halfway";    // changes, then refuses
  static constexpr std::string_view kThrow = "throw";        // an internal failure
  static constexpr std::string_view kForbidden = "forbidden";  // permissions refuse
  // Reports a redaction mark over the whole of object 3 (the first page).
  static constexpr std::string_view kRedact = "redact";
  // The same, for a batch that also deleted a marked page and added pages.
  static constexpr std::string_view kRedactAndInsert = "redact-and-insert";
  // New AES-128 security for the next save: no open password, owner
  // password "owner", printing only; or the security taken off.
  static constexpr std::string_view kProtect = "protect";
  static constexpr std::string_view kUnprotect = "unprotect";
  // An "Edit text" stand-in whose colours come from the page: it asks for
  // the colours of `colour_box` on the first page and keeps what it got.
  static constexpr std::string_view kPageColours = "page-colours";

  std::vector<PageColourRequest> page_colour_requests(const cos::Document&,
                                                      const EditOp& op) override {
    const auto* info = op.as<ops::SetDocumentInfo>();
    if (!info || info->key != kPageColours) return {};
    return {PageColourRequest{0, colour_box}};
  }

  Expected<void, EngineError> check_edit_permission(const cos::Document&,
                                                    const EditOp& op) override {
    const auto* info = op.as<ops::SetDocumentInfo>();
    if (info && info->key == kForbidden)
      return make_unexpected(EngineError::not_permitted(permission_phrase::kDocumentChanges));
    return {};
  }

  Expected<void, EngineError> apply_edit_ops(cos::Document& document, const EditOp& op,
                                             EditContext& context) override {
    ++calls;
    if (const auto* batch = op.as<ops::Batch>()) {
      for (const EditOp& inner : batch->ops) {
        if (auto r = apply_edit_ops(document, inner, context); !r) return r;
      }
      return {};
    }
    if (const auto* fill = op.as<ops::FillField>()) {
      set_in_catalog(document, "Field" + fill->name, "filled");
      return {};
    }
    const auto* info = op.as<ops::SetDocumentInfo>();
    if (!info) return make_unexpected(EngineError::message("the fake does only Change {key}"));
    if (info->key == kRefuse) return make_unexpected(EngineError::message("refused as asked"));
    if (info->key == kThrow) throw std::runtime_error("the dispatcher fell over");
    set_in_catalog(document, info->key, info->value);
    if (info->key == kRedact || info->key == kRedactAndInsert) {
      context.applied_redactions.push_back({{3, 0}, {OpRect{0, 0, 612, 792}}});
      context.deleted_marked_page = context.added_pages = info->key == kRedactAndInsert;
    }
    if (info->key == kProtect) {
      crypt::NewEncryption settings;
      settings.owner_password = "owner";
      settings.permissions = crypt::kPermissionPrint;
      settings.level = crypt::EncryptionLevel::Aes128;
      document.set_password_security(settings);
    }
    if (info->key == kUnprotect) document.remove_encryption();
    if (info->key == kPageColours) received_colours = context.page_colours;
    if (info->key == kHalfway) return make_unexpected(EngineError::message("refused halfway"));
    return {};
  }

  static void set_in_catalog(cos::Document& document, const std::string& key,
                             const std::string& value) {
    const cos::ObjectId root = *document.root_id();
    cos::Object catalog = *cos::load_object_or_null(document, root.number, root.generation);
    catalog.dictionary().set(key, cos::Object::new_string(value));
    if (!update_object(document, root.number, root.generation, std::move(catalog)))
      throw std::logic_error("the catalog could not be stored");
  }

  int calls = 0;
  OpRect colour_box{0, 0, 10, 10};
  std::vector<ChosenColours> received_colours;
};

// The catalog's string value under `key`, or empty.
inline std::string catalog_value(const cos::Document& document, std::string_view key) {
  const cos::ObjectId root = *document.root_id();
  const auto catalog = cos::load_object_or_null(document, root.number, root.generation);
  const cos::Object* v = catalog->dictionary().find(key);
  return v && v->as_string() ? v->as_string()->bytes : std::string();
}

}  // namespace pdfdrell::engine::testing
