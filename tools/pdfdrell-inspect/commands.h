// The commands of pdfdrell-inspect. Each writes its JSON to `out` and gives
// the process exit status; an error is the engine's text on `err` and
// status 1.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/crypt/new_encryption.h"

namespace pdfdrell::inspect {

struct CommonOptions {
  std::string file;
  std::optional<std::string> password;
};

// The whole input file, or nothing after "cannot read FILE" on `err`.
std::shared_ptr<const ByteVector> read_document_bytes(const CommonOptions& options, std::ostream& err);

struct WalkCommand {
  // Also parse every page's content into operations, write them back and
  // report the pages whose operations the round trip changes.
  bool content = false;
};

struct SaveCommand {
  enum class Mode {
    Auto,         // an incremental update when the document allows one
    Full,         // a complete new file
    Incremental,  // an incremental update, or an error
  };
  std::string out;
  Mode mode = Mode::Auto;
  // Document information entries set as text strings before saving.
  std::vector<std::pair<std::string, std::string>> set_info;

  enum class Security {
    Keep,     // as the document has it
    Encrypt,  // new password security at `level`
    Decrypt,  // none
  };
  Security security = Security::Keep;
  crypt::EncryptionLevel level = crypt::EncryptionLevel::Aes256;
  // The open and permissions passwords of Encrypt (UTF-8); wiped with the command.
  std::string user_password;
  std::string owner_password;

  SaveCommand() = default;
  SaveCommand(const SaveCommand&) = default;
  SaveCommand& operator=(const SaveCommand&) = default;
  ~SaveCommand();
};

// The level named on the command line: rc4-40, rc4-128, aes-128 or aes-256.
std::optional<crypt::EncryptionLevel> parse_encryption_level(std::string_view name);

int run_info(const CommonOptions& options, std::ostream& out, std::ostream& err);
int run_walk(const CommonOptions& options, const WalkCommand& walk, std::ostream& out,
             std::ostream& err);
int run_save(const CommonOptions& options, const SaveCommand& save, std::ostream& out,
             std::ostream& err);

}  // namespace pdfdrell::inspect
