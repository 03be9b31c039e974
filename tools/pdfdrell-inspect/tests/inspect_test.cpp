// Runs the built probe as developers do, over hand-written files and over the
// shared real-world files, with qpdf as the oracle for page counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/filters/encode.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Sanitizer reports get a status of their own, so they cannot pass for the
// probe's ordinary refusal (status 1).
constexpr int kSanitizerStatus = 86;

class Probe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ASAN_OPTIONS", "exitcode=86", 1);
    setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=86", 1);
  }

  static PeerResult probe(std::vector<std::string> args) {
    // A hang is a failure too: timeout answers 124.
    args.insert(args.begin(), {"timeout", "300", PDFDRELL_INSPECT});
    return run_peer(args);
  }

  fs::path write(std::string_view name, std::string_view bytes) {
    fs::path path = dir_ / name;
    write_file(path, bytes);
    return path;
  }

  TempDir dir_;
};

bool sanitizer_report(const PeerResult& r) {
  return r.exit_code == kSanitizerStatus || r.err.find("Sanitizer") != std::string::npos ||
         r.err.find("runtime error:") != std::string::npos;
}

// The pages qpdf finds by walking the tree, when it walks it without a
// warning. (--show-npages only repeats the root's /Count, which several of the
// shared files get wrong on purpose.)
std::optional<std::size_t> qpdf_page_count(const fs::path& file, std::string password = "") {
  PeerResult q = run_peer({"qpdf", "--password=" + password, "--show-pages", file.string()});
  if (q.exit_code != 0) return std::nullopt;
  std::size_t pages = 0;
  for (std::size_t at = 0; (at = q.out.find("page ", at)) != std::string::npos; at += 5) {
    if (at == 0 || q.out[at - 1] == '\n') ++pages;
  }
  return pages;
}

std::string two_page_file() {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2,
           "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 595 842] /Rotate 90 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /CropBox [10 10 300 400] >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] /Rotate -180 >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

TEST_F(Probe, InfoReportsPagesBoxesAndDocumentFacts) {
  PeerResult r = probe({"info", write("a.pdf", two_page_file()).string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json info = json::parse(r.out);
  EXPECT_EQ(info["version"], "1.7");
  EXPECT_EQ(info["pages"], 2);
  EXPECT_EQ(info["page_boxes"], json::parse(R"([
      {"media_box": [0, 0, 595, 842], "crop_box": [10, 10, 300, 400], "rotation": 90},
      {"media_box": [0, 0, 612, 792], "crop_box": [0, 0, 612, 792], "rotation": 180}])"));
  EXPECT_EQ(info["encrypted"], false);
  EXPECT_EQ(info["objects"], 4);
  EXPECT_EQ(info["warnings"], json::array());
  EXPECT_EQ(info["repaired"], false);
}

TEST_F(Probe, InfoOnADamagedFileListsTheRepair) {
  // The startxref offset points into the middle of the file.
  std::string file = two_page_file();
  const auto at = file.rfind("startxref\n");
  file = file.substr(0, at) + "startxref\n17\n%%EOF\n";
  PeerResult r = probe({"info", write("damaged.pdf", file).string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json info = json::parse(r.out);
  EXPECT_EQ(info["pages"], 2);
  EXPECT_EQ(info["repaired"], true);
  EXPECT_FALSE(info["warnings"].empty());
}

TEST_F(Probe, ErrorsGiveTheEngineTextAndStatusOne) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err_start;
  };
  const std::string not_pdf = write("hello.txt", "hello, world\n").string();
  const std::string empty = write("empty.pdf", "").string();
  const std::string pdf = write("a.pdf", two_page_file()).string();
  const Case kCases[] = {
      {"not a PDF", {"info", not_pdf}, "not a PDF file (no %PDF- header)\n"},
      {"empty file", {"walk", empty}, "not a PDF file (no %PDF- header)\n"},
      {"missing file", {"info", (dir_ / "none.pdf").string()}, "cannot open "},
      {"no command", {}, "pdfdrell-inspect: no command given\n"},
      {"unknown command", {"frob", pdf}, "pdfdrell-inspect: unknown command frob\n"},
      {"two files", {"info", pdf, pdf}, "pdfdrell-inspect: info takes one FILE\n"},
      {"password without value", {"info", pdf, "--password"},
       "pdfdrell-inspect: --password needs a value\n"},
      {"unknown option", {"walk", pdf, "--fast"}, "pdfdrell-inspect: unknown option --fast\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PeerResult r = probe(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
  }

  PeerResult help = probe({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: pdfdrell-inspect")) << help.out;
}

TEST_F(Probe, PasswordsOpenEncryptedFiles) {
  const fs::path file = testdata_dir() / "qpdf/qpdf/qtest/qpdf/enc-R2,V1,U=view,O=master.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "shared test files missing";
  struct Case {
    std::vector<std::string> password;
    int status;
    std::string err;
  };
  const Case kCases[] = {
      {{}, 1, "the document is protected by a password\n"},
      {{"--password", "nope"}, 1, "the password is incorrect\n"},
      {{"--password", "view"}, 0, ""},
      {{"--password=master"}, 0, ""},
  };
  {
    PeerResult r = probe({"info", file.string()});
    if (r.err.find("encrypted documents cannot be read yet") != std::string::npos) {
      GTEST_SKIP() << "this build reads no encrypted files";
    }
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.password.empty() ? "none" : c.password.back());
    std::vector<std::string> args = {"info", file.string()};
    args.insert(args.end(), c.password.begin(), c.password.end());
    PeerResult r = probe(args);
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      const json info = json::parse(r.out);
      EXPECT_EQ(info["encrypted"], true);
      if (peer_available("qpdf")) {
        EXPECT_EQ(info["pages"], qpdf_page_count(file, "view").value_or(0));
      }
    }
  }
}

TEST_F(Probe, WalkCountsStreamsDecodedBytesAndFailures) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R] >>");
  b.stream(4, "/Filter /ASCIIHexDecode", "48656C6C6F>");  // "Hello"
  b.stream(5, "", "BT ET");
  b.stream(6, "/Filter /DCTDecode", "\xFF\xD8\xFF\xD9");  // image codecs are not decoded here
  b.stream(7, "/Filter 12", "x");                       // a filter that is not a name
  b.trailer("/Root 1 0 R");
  PeerResult r = probe({"walk", write("walk.pdf", b.build()).string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one JSON line";
  const json walk = json::parse(r.out);
  EXPECT_EQ(walk["objects"], 7);
  EXPECT_EQ(walk["streams"], 4);
  EXPECT_EQ(walk["skipped_streams"], 1);
  EXPECT_EQ(walk["decoded_bytes"], 5 + 5);
  EXPECT_EQ(walk["failures"], 1);
  EXPECT_EQ(walk["errors"], json::parse(R"([{"object": 7, "generation": 0, "error":
      "stream data could not be decoded: unsupported filter: /Filter is not a name or an array of names"}])"));
}

// JBIG2 and CCITT fax images are decoded with the image checks; DCT and JPX
// data are left to the renderer and counted as skipped.
TEST_F(Probe, WalkDecodesBilevelImagesAndSkipsDctAndJpx) {
  const std::string image = "/Type /XObject /Subtype /Image /Width 16 /Height 2 /BitsPerComponent 1 ";
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // Group 4: each all-white row is one vertical-mode code, the bit 1.
  b.stream(3, image + "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 16 >>", "\xC0");
  // An embedded JBIG2 page 16 × 2: its page information and end-of-page segments.
  b.stream(4, image + "/Filter [/ASCIIHexDecode /JBIG2Decode]",
           "00000000 30 00 01 00000013 00000010 00000002 00000000 00000000 00 0000"
           "00000001 31 00 01 00000000>");
  b.stream(5, image + "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 8 >>", "\xC0");
  b.stream(6, "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /Filter /ASCIIHexDecode",
           "01020304>");
  b.stream(7, "/Filter /JPXDecode", "xx");
  b.stream(8, "/Filter [/FlateDecode /DCTDecode]", "xx");
  b.trailer("/Root 1 0 R");
  PeerResult r = probe({"walk", write("images.pdf", b.build()).string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json walk = json::parse(r.out);
  EXPECT_EQ(walk["streams"], 6);
  EXPECT_EQ(walk["skipped_streams"], 2);
  EXPECT_EQ(walk["decoded_bytes"], 2 * 2 + 2 * 2 + 4);  // two rows of two bytes, twice
  EXPECT_EQ(walk["errors"], json::parse(R"([{"object": 5, "generation": 0, "error":
      "stream data could not be decoded: a fax image's /Columns aren't its /Width"}])"));
}

// The walk is one operation: its streams share the default 256 MiB budget, so
// the second of two streams of 150 MiB is refused rather than decoded.
TEST_F(Probe, WalkDecodesWithinOneDefaultBudget) {
  const ByteVector zeros(150u << 20, 0);
  auto flate = filters::encode_stream(filters::FilterKind::Flate, {}, zeros);
  ASSERT_TRUE(flate.has_value());
  const std::string data(as_chars(*flate));
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.stream(3, "/Filter /FlateDecode", data);
  b.stream(4, "/Filter /FlateDecode", data);
  b.stream(5, "", "after");
  b.trailer("/Root 1 0 R");
  PeerResult r = probe({"walk", write("big.pdf", b.build()).string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json walk = json::parse(r.out);
  EXPECT_EQ(walk["streams"], 3);
  EXPECT_EQ(walk["decoded_bytes"], 150u << 20);
  EXPECT_EQ(walk["errors"], json::parse(R"([
      {"object": 4, "generation": 0, "error":
       "stream data could not be decoded: decoded output exceeds the limit of 268435456 bytes"},
      {"object": 5, "generation": 0, "error":
       "stream data could not be decoded: decoded output exceeds the limit of 268435456 bytes"}])"));
}

TEST_F(Probe, SaveAppendsAnUpdateOrWritesInFullAndQpdfAcceptsBoth) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 595 842] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R >>");
  b.object(5, "<< /Author (Me) /Title (Old) >>");
  b.trailer("/Root 1 0 R /Info 5 0 R");
  const std::string original = b.build();
  const std::string in = write("in.pdf", original).string();
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool incremental;
  };
  const Case kCases[] = {
      {"the engine's choice", {}, true},
      {"incremental", {"--incremental"}, true},
      {"full", {"--full"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string out = (dir_ / "out.pdf").string();
    std::vector<std::string> args = {"save", in, out, "--set-info", "Title=Hello there",
                                     "--set-info=Subject=a=b"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    PeerResult r = probe(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json result = json::parse(r.out);
    EXPECT_EQ(result["incremental"], c.incremental);
    const std::string saved = read_file(out);
    EXPECT_EQ(result["bytes"], saved.size());
    EXPECT_EQ(saved.starts_with(original), c.incremental);
    EXPECT_NE(saved.find("/Title (Hello there)"), std::string::npos);
    EXPECT_NE(saved.find("/Subject (a=b)"), std::string::npos);
    // The entries already there stay, in the updated dictionary too.
    EXPECT_NE(saved.find("/Author (Me)", c.incremental ? original.size() : 0), std::string::npos);
    EXPECT_EQ(saved.find("(Old)", c.incremental ? original.size() : 0), std::string::npos);

    PeerResult info = probe({"info", out});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_EQ(json::parse(info.out)["pages"], 2);
    if (peer_available("qpdf")) {
      PeerResult check = run_peer({"qpdf", "--check", out});
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_EQ(qpdf_page_count(out), 2u);
    }
  }
}

TEST_F(Probe, SaveRefusals) {
  std::string damaged = two_page_file();
  damaged = damaged.substr(0, damaged.rfind("startxref\n")) + "startxref\n17\n%%EOF\n";
  const std::string pdf = write("a.pdf", two_page_file()).string();
  const std::string rebuilt = write("damaged.pdf", damaged).string();
  const std::string out = (dir_ / "out.pdf").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err_start;
  };
  const Case kCases[] = {
      {"a rebuilt file has no revision to update",
       {"save", rebuilt, out, "--incremental"},
       "this document cannot be saved as an incremental update: it must be written in full\n"},
      {"output into a missing folder",
       {"save", pdf, (dir_ / "no" / "out.pdf").string()},
       "cannot write "},
      {"both modes", {"save", pdf, out, "--full", "--incremental"},
       "pdfdrell-inspect: --full and --incremental exclude each other\n"},
      {"info entry without value", {"save", pdf, out, "--set-info", "Title"},
       "pdfdrell-inspect: --set-info needs KEY=VALUE\n"},
      {"save options on info", {"info", pdf, "--full"},
       "pdfdrell-inspect: --full, --incremental and --set-info are options of save\n"},
      {"no output", {"save", pdf}, "pdfdrell-inspect: save takes FILE and OUT\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PeerResult r = probe(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
  }
  // The rebuilt file still saves in full.
  PeerResult full = probe({"save", rebuilt, out});
  ASSERT_EQ(full.exit_code, 0) << full.err;
  EXPECT_EQ(json::parse(full.out)["incremental"], false);
}

struct LevelCase {
  const char* name;
  const char* r;  // qpdf's "R = " line
};
constexpr LevelCase kLevels[] = {
    {"rc4-40", "2"}, {"rc4-128", "3"}, {"aes-128", "4"}, {"aes-256", "6"}};

// qpdf's account of the file's security as one password opens it.
std::string qpdf_encryption(const std::string& file, const std::string& password) {
  return run_peer({"qpdf", "--show-encryption", "--password=" + password, file}).out;
}

bool qpdf_refuses(const std::string& file, const std::string& password) {
  return qpdf_encryption(file, password).starts_with("Incorrect password supplied");
}

TEST_F(Probe, SaveEncryptsAtEveryLevelAndBothProgramsOpenIt) {
  if (!peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string in = write("in.pdf", two_page_file()).string();
  for (const LevelCase& level : kLevels) {
    SCOPED_TRACE(level.name);
    const std::string out = (dir_ / (std::string(level.name) + ".pdf")).string();
    PeerResult r = probe({"save", in, out, "--encrypt", level.name, "--user", "open sesame",
                          "--owner=master key"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json result = json::parse(r.out);
    EXPECT_EQ(result["encrypted"], true);
    EXPECT_EQ(result["incremental"], false);

    const std::string as_owner = qpdf_encryption(out, "master key");
    EXPECT_NE(as_owner.find("R = " + std::string(level.r) + "\n"), std::string::npos) << as_owner;
    EXPECT_NE(as_owner.find("Supplied password is owner password"), std::string::npos) << as_owner;
    EXPECT_NE(as_owner.find("P = -4\n"), std::string::npos) << as_owner;
    const std::string as_user = qpdf_encryption(out, "open sesame");
    EXPECT_NE(as_user.find("Supplied password is user password"), std::string::npos) << as_user;
    EXPECT_TRUE(qpdf_refuses(out, "wrong"));
    PeerResult check = run_peer({"qpdf", "--check", "--password=open sesame", out});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

    for (const char* password : {"open sesame", "master key"}) {
      PeerResult info = probe({"info", out, "--password", password});
      ASSERT_EQ(info.exit_code, 0) << info.err;
      EXPECT_EQ(json::parse(info.out)["encrypted"], true);
      EXPECT_EQ(json::parse(info.out)["pages"], 2);
    }
    PeerResult wrong = probe({"info", out, "--password", "wrong"});
    EXPECT_EQ(wrong.err, "the password is incorrect\n");
  }
}

// With only an open password, the permissions password is a random one: the
// open password opens the file as a user, never as its owner.
TEST_F(Probe, AnOpenPasswordAloneNeverGivesOwnerRights) {
  if (!peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string in = write("in.pdf", two_page_file()).string();
  for (const LevelCase& level : kLevels) {
    SCOPED_TRACE(level.name);
    const std::string out = (dir_ / "user-only.pdf").string();
    PeerResult r = probe({"save", in, out, "--encrypt", level.name, "--user", "u"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string as_user = qpdf_encryption(out, "u");
    EXPECT_NE(as_user.find("Supplied password is user password"), std::string::npos) << as_user;
    EXPECT_NE(as_user.find("P = -4\n"), std::string::npos) << as_user;
    EXPECT_TRUE(qpdf_refuses(out, ""));
    // The user may not take the security off.
    PeerResult decrypt = probe({"save", out, (dir_ / "d.pdf").string(), "--password", "u", "--decrypt"});
    EXPECT_EQ(decrypt.exit_code, 1);
    EXPECT_EQ(decrypt.err, "changing the security needs the permissions password\n");
  }
}

TEST_F(Probe, SaveDecryptWritesTheFileWithoutSecurity) {
  if (!peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string plain = write("plain.pdf", two_page_file()).string();
  const std::string encrypted = (dir_ / "encrypted.pdf").string();
  ASSERT_EQ(run_peer({"qpdf", "--encrypt", "u", "o", "256", "--", plain, encrypted}).exit_code, 0);
  const std::string out = (dir_ / "out.pdf").string();
  PeerResult r = probe({"save", encrypted, out, "--password", "o", "--decrypt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out)["encrypted"], false);
  PeerResult shown = run_peer({"qpdf", "--show-encryption", out});
  EXPECT_NE(shown.out.find("File is not encrypted"), std::string::npos) << shown.out;
  EXPECT_EQ(run_peer({"qpdf", "--check", out}).exit_code, 0);
  EXPECT_EQ(qpdf_page_count(out), 2u);

  // A file without security stays without it, and is written in full.
  PeerResult again = probe({"save", plain, out, "--decrypt"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(json::parse(again.out)["encrypted"], false);
  EXPECT_EQ(json::parse(again.out)["incremental"], false);
}

TEST_F(Probe, SecurityOptionRefusals) {
  const std::string pdf = write("a.pdf", two_page_file()).string();
  const std::string out = (dir_ / "out.pdf").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const Case kCases[] = {
      {"unknown level", {"save", pdf, out, "--encrypt", "rc5", "--user", "u"},
       "pdfdrell-inspect: --encrypt needs one of rc4-40, rc4-128, aes-128, aes-256\n"},
      {"no password", {"save", pdf, out, "--encrypt", "aes-256"},
       "pdfdrell-inspect: --encrypt needs --user or --owner\n"},
      {"empty passwords", {"save", pdf, out, "--encrypt", "aes-256", "--user", "", "--owner="},
       "pdfdrell-inspect: --encrypt needs --user or --owner\n"},
      {"password without --encrypt", {"save", pdf, out, "--user", "u"},
       "pdfdrell-inspect: --user and --owner go with --encrypt\n"},
      {"password with --decrypt", {"save", pdf, out, "--decrypt", "--owner", "o"},
       "pdfdrell-inspect: --user and --owner go with --encrypt\n"},
      {"both", {"save", pdf, out, "--encrypt", "aes-128", "--user", "u", "--decrypt"},
       "pdfdrell-inspect: --encrypt and --decrypt exclude each other\n"},
      {"on walk", {"walk", pdf, "--decrypt"},
       "pdfdrell-inspect: --encrypt, --decrypt, --user and --owner are options of save\n"},
      {"content on save", {"save", pdf, out, "--content"},
       "pdfdrell-inspect: --content is an option of walk\n"},
      {"not ASCII below aes-256", {"save", pdf, out, "--encrypt", "rc4-128", "--user", "caf\xC3\xA9"},
       "passwords may only hold printable ASCII characters below aes-256\n"},
      {"a password of ignored characters", {"save", pdf, out, "--encrypt", "aes-256", "--user", "u",
                                            "--owner", "\xC2\xAD"},
       "the permissions password is made only of characters that passwords leave out\n"},
      {"the same password twice", {"save", pdf, out, "--encrypt", "aes-128", "--user", "same",
                                   "--owner", "same"},
       "the open and permissions passwords must differ\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PeerResult r = probe(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
}

// Parsing a page's content and writing it back keeps its operations: numbers
// written differently (0.000000 and 0), strings in either form, inline images,
// and a page whose content is split over several streams.
TEST_F(Probe, WalkContentRoundTripsEveryPage) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /Contents [7 0 R 8 0 R] >>");
  b.object(5, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>");
  b.stream(6, "",
           "0.000000 G 1.500000 w 10 10 m 190.0 190.0 l S % a comment\n"
           "BT /F1 12 Tf (a\\051b) Tj <48656C6C6F> Tj [(A) -120.5 (B)] TJ ET\n"
           "BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI");
  b.stream(7, "", "q 1 0 0");  // the operation goes on in the next stream
  b.stream(8, "", "1 0 0 cm Q");
  b.stream(9, "/Filter /NoSuchFilter", "xx");
  b.trailer("/Root 1 0 R");
  PeerResult r = probe({"walk", write("content.pdf", b.build()).string(), "--content"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json content = json::parse(r.out)["content"];
  EXPECT_EQ(content["pages"], 3);
  EXPECT_EQ(content["operations"], 12 + 3);
  EXPECT_EQ(content["changed_pages"], json::array());
  ASSERT_EQ(content["unreadable_pages"].size(), 1u);
  EXPECT_EQ(content["unreadable_pages"][0]["page"], 3);

  // Without the option the walk says nothing of content.
  PeerResult plain = probe({"walk", (dir_ / "content.pdf").string()});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_FALSE(json::parse(plain.out).contains("content"));
}

// Every shared file: the probe answers (JSON, or one line of error and status
// 1) and never crashes or hangs; no page's content changes when it is parsed
// and written back; where qpdf walks a file's page tree without warnings,
// both count the same pages.
TEST_F(Probe, SharedFilesAgreeWithQpdfOnPageCounts) {
  const fs::path root = testdata_dir();
  if (root.empty() || !fs::exists(root)) GTEST_SKIP() << "shared test files missing";
  const bool have_qpdf = peer_available("qpdf");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  std::mutex mutex;  // guards `problems` and `compared`
  std::vector<std::string> problems;
  std::size_t compared = 0;
  std::atomic<std::size_t> next{0};
  auto check = [&](const fs::path& file) {
    const std::string name = fs::relative(file, root).string();
    std::vector<std::string> local;
    bool agreed = false;
    for (const char* command : {"info", "walk"}) {
      PeerResult r = std::string_view(command) == "walk"
                         ? probe({command, file.string(), "--content"})
                         : probe({command, file.string()});
      if (sanitizer_report(r) || (r.exit_code != 0 && r.exit_code != 1)) {
        local.push_back(name + ": " + command + " exited " + std::to_string(r.exit_code) + "\n" +
                        r.err.substr(0, 4000));
        continue;
      }
      if (r.exit_code == 1) {
        if (r.err.empty() || r.err.find('\n') != r.err.size() - 1 || !r.out.empty()) {
          local.push_back(name + ": " + command + " refused without one line of error: " + r.err);
        }
        continue;
      }
      const json parsed = json::parse(r.out, nullptr, false);
      if (parsed.is_discarded()) {
        local.push_back(name + ": " + command + " printed no JSON");
        continue;
      }
      // Two files end an inline image inside damaged content; the interpreter
      // reads the cut image, and the written form reads back as a longer one.
      const bool damaged_inline_image =
          name.ends_with("content-stream-errors.pdf") || name.ends_with("eof-in-inline-image.pdf");
      if (std::string_view(command) == "walk" && !damaged_inline_image &&
          !parsed["content"]["changed_pages"].empty()) {
        local.push_back(name + ": content changes in a round trip: " +
                        parsed["content"]["changed_pages"].dump());
      }
      if (std::string_view(command) == "info" && have_qpdf) {
        if (std::optional<std::size_t> pages = qpdf_page_count(file)) {
          agreed = true;
          if (parsed["pages"] != *pages) {
            local.push_back(name + ": " + parsed["pages"].dump() + " pages, qpdf lists " +
                            std::to_string(*pages));
          }
        }
      }
    }
    std::lock_guard lock(mutex);
    problems.insert(problems.end(), local.begin(), local.end());
    compared += agreed;
  };
  std::vector<std::thread> workers;
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  for (unsigned i = 0; i < n; ++i) {
    workers.emplace_back([&] {
      for (std::size_t k; (k = next++) < files.size();) check(files[k]);
    });
  }
  for (std::thread& t : workers) t.join();

  for (const std::string& p : problems) ADD_FAILURE() << p;
  if (have_qpdf) {
    EXPECT_GT(compared, files.size() / 2) << "qpdf read too few files to compare";
  }
}

}  // namespace
}  // namespace pdfdrell::testing
