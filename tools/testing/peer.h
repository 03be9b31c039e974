// Running the peer tools (qpdf, pdftotext, mutool) from tests as oracles, and
// temporary folders for their files. Commands run without a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::testing {

struct PeerResult {
  int exit_code = -1;  // -1 when the program could not be started
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up on PATH) with the given arguments and collects its output.
PeerResult run_peer(const std::vector<std::string>& argv);

// Whether a program is on PATH (tests skip when an oracle is missing).
bool peer_available(std::string_view program);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The folder of shared real-world PDFs, or empty when it is not there.
std::filesystem::path testdata_dir();

}  // namespace pdfdrell::testing
