// Encrypted files beside `qpdf --decrypt` on the same files, in the same run:
//   - a 100 MB file of AES-256 encrypted streams, opened, decrypted and written
//     out without security, from disk to disk;
//   - opening a small AES-256 (revision 6) file with its password, which the
//     password hash dominates (qpdf's time is mostly its start-up here).
// The files are made at start by qpdf from generated plain files; streams are
// left unfiltered so that the work is the cipher's, not Flate's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/document/open.h"
#include "engine/cos/writer/write_document.h"
#include "tools/testing/bench_support.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::cos;

constexpr std::size_t kStreams = 10;
constexpr std::size_t kStreamBytes = 10u << 20;

// Pseudo-random bytes: encrypted data does not compress, and neither do these.
std::string noise(std::size_t n, std::uint32_t seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

std::string plain_file(std::size_t streams, std::size_t stream_bytes) {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string xobjects;
  for (std::size_t i = 0; i < streams; ++i) {
    xobjects += "/D" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
  }
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
              "/Resources << /XObject << " + xobjects + ">> >> >>");
  b.stream(4, "", "q Q");
  for (std::size_t i = 0; i < streams; ++i) {
    b.stream(static_cast<std::uint32_t>(5 + i), "/Type /XObject /Subtype /Form /BBox [0 0 1 1]",
             noise(stream_bytes, static_cast<std::uint32_t>(i + 1)));
  }
  b.trailer("/Root 1 0 R");
  return b.build();
}

struct Files {
  testing::TempDir dir;
  std::filesystem::path large = dir / "large-aes256.pdf";
  std::filesystem::path small = dir / "small-aes256.pdf";
  std::filesystem::path out = dir / "out.pdf";
  Files() {
    testing::write_file(dir / "large.pdf", plain_file(kStreams, kStreamBytes));
    testing::write_file(dir / "small.pdf", plain_file(1, 1000));
    for (auto [from, to] : {std::pair{dir / "large.pdf", large}, std::pair{dir / "small.pdf", small}}) {
      testing::run_peer({"qpdf", "--compress-streams=n", "--encrypt", "u", "o", "256", "--",
                         from.string(), to.string()});
    }
  }
};

const Files& files() {
  static const Files f;
  return f;
}

// Read, opened with the owner password, decrypted and written without
// security, and stored.
std::string decrypt_file(const std::filesystem::path& in, const std::filesystem::path& out) {
  auto document = open_document(testing::read_file_bytes(in), Credential::password("o"));
  if (!document) return std::string(document.error().message());
  document->remove_encryption();
  auto written = write_document(*document, SaveOptions{});
  if (!written) return std::string(written.error().message());
  if (written->size() < kStreams * kStreamBytes) return "the written file is too small";
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr) return "cannot write " + out.string();
  const bool stored = std::fwrite(written->data(), 1, written->size(), file) == written->size();
  std::fclose(file);
  return stored ? std::string() : "cannot write " + out.string();
}

void BM_DecryptAes256_100MB(benchmark::State& state) {
  const Files& f = files();
  testing::time_beside_peer(
      state, "decrypt 100 MB AES-256 file, disk to disk",
      [&] { return decrypt_file(f.large, f.out); },
      {"qpdf", "--decrypt", "--password=o", "--compress-streams=n", "--decode-level=none",
       f.large.string(), (f.dir / "qpdf-out.pdf").string()});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreams * kStreamBytes));
}
BENCHMARK(BM_DecryptAes256_100MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Opening alone: reading the file, the revision 6 hash of the user password
// and the key it unlocks.
void BM_OpenWithRevision6Password(benchmark::State& state) {
  const Files& f = files();
  const auto bytes = testing::read_file_bytes(f.small);
  testing::time_beside_peer(
      state, "open small R6 file with its password",
      [&]() -> std::string {
        auto document = open_document(bytes, Credential::password("u"));
        if (!document) return std::string(document.error().message());
        benchmark::DoNotOptimize(document->read_security.get());
        return {};
      },
      {"qpdf", "--decrypt", "--password=u", f.small.string(), (f.dir / "qpdf-small.pdf").string()});
}
BENCHMARK(BM_OpenWithRevision6Password)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
