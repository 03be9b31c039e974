// qpdf as an oracle: it writes encrypted files, and we read back the
// encryption dictionary and file key it reports.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/crypt/security_dictionary.h"
#include "engine/crypt/tests/test_bytes.h"

namespace pdfdrell::crypt::test_support {

inline bool qpdf_available() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }

inline std::string shell_quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  return out + "'";
}

// Standard output of a shell command; nothing when it could not run.
inline std::optional<std::string> run(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // qpdf exits with 3 for warnings, which is still a result.
  if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
    return std::nullopt;
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pdfdrell-crypt-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A PDF of the given objects (numbered from 1, the first the catalog) with a
// correct cross-reference table.
inline std::string make_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra = "") {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer_extra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

inline std::string minimal_pdf() {
  return make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Just enough of PDF syntax for qpdf's --show-object output.
struct PdfValue {
  enum class Kind { Null, Number, Name, String, Array, Dictionary, Reference, Boolean } kind = Kind::Null;
  double number = 0;
  std::string text;  // name (without solidus) or string bytes
  std::vector<PdfValue> items;
  // Dictionary entries as two parallel lists (a pair of an incomplete type
  // does not compile with every standard library).
  std::vector<std::string> keys;
  std::vector<PdfValue> values;

  const PdfValue* find(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

class MiniParser {
 public:
  explicit MiniParser(std::string_view s) : s_(s) {}

  std::size_t position() const { return pos_; }

  PdfValue value() {
    skip_space();
    PdfValue v;
    if (pos_ >= s_.size()) return v;
    if (s_.substr(pos_, 2) == "<<") {
      pos_ += 2;
      v.kind = PdfValue::Kind::Dictionary;
      for (skip_space(); pos_ < s_.size() && s_.substr(pos_, 2) != ">>"; skip_space()) {
        v.keys.push_back(value().text);
        v.values.push_back(value());
      }
      pos_ += 2;
    } else if (s_[pos_] == '<') {
      const std::size_t end = s_.find('>', pos_);
      v.kind = PdfValue::Kind::String;
      const ByteVector bytes = from_hex(s_.substr(pos_ + 1, end - pos_ - 1));
      v.text.assign(bytes.begin(), bytes.end());
      pos_ = end + 1;
    } else if (s_[pos_] == '(') {
      v.kind = PdfValue::Kind::String;
      v.text = literal();
    } else if (s_[pos_] == '[') {
      ++pos_;
      v.kind = PdfValue::Kind::Array;
      for (skip_space(); pos_ < s_.size() && s_[pos_] != ']'; skip_space()) v.items.push_back(value());
      ++pos_;
    } else if (s_[pos_] == '/') {
      ++pos_;
      v.kind = PdfValue::Kind::Name;
      v.text = word();
    } else {
      const std::string w = word();
      if (w == "true" || w == "false") {
        v.kind = PdfValue::Kind::Boolean;
        v.number = w == "true";
      } else if (w != "null") {
        v.kind = PdfValue::Kind::Number;
        v.number = std::strtod(w.c_str(), nullptr);
        // "n g R"
        const std::size_t save = pos_;
        skip_space();
        const std::string gen = word();
        skip_space();
        if (!gen.empty() && pos_ < s_.size() && s_[pos_] == 'R') {
          ++pos_;
          v.kind = PdfValue::Kind::Reference;
        } else {
          pos_ = save;
        }
      }
    }
    return v;
  }

 private:
  void skip_space() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  std::string word() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_])) &&
           std::string_view("/<>[]()").find(s_[pos_]) == std::string_view::npos) {
      ++pos_;
    }
    return std::string(s_.substr(start, pos_ - start));
  }
  std::string literal() {
    std::string out;
    int depth = 0;
    for (++pos_; pos_ < s_.size(); ++pos_) {
      char c = s_[pos_];
      if (c == '\\' && pos_ + 1 < s_.size()) {
        c = s_[++pos_];
        switch (c) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case '\n': break;
          default:
            if (c >= '0' && c <= '7') {
              int v = 0;
              for (int i = 0; i < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i) {
                v = v * 8 + (s_[pos_++] - '0');
              }
              --pos_;
              out += static_cast<char>(v);
            } else {
              out += c;
            }
        }
      } else if (c == '(') {
        ++depth;
        out += c;
      } else if (c == ')') {
        if (depth-- == 0) {
          ++pos_;
          return out;
        }
        out += c;
      } else {
        out += c;
      }
    }
    return out;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

struct QpdfEncryption {
  SecurityDictionary dictionary;
  ByteVector first_id;
};

inline ByteVector string_bytes(const PdfValue* v) {
  if (v == nullptr || v->kind != PdfValue::Kind::String) return {};
  return ByteVector(v->text.begin(), v->text.end());
}

inline std::int64_t integer(const PdfValue* v, std::int64_t fallback) {
  return v != nullptr && v->kind == PdfValue::Kind::Number ? static_cast<std::int64_t>(v->number)
                                                           : fallback;
}

// Reads the encryption dictionary and first /ID string of an encrypted file
// the way the object model fills a SecurityDictionary.
inline std::optional<QpdfEncryption> read_encryption(const std::filesystem::path& file,
                                                     std::string_view password) {
  const std::string pw = " --password=" + shell_quote(password) + " " + shell_quote(file.string());
  auto trailer_text = run("qpdf --show-object=trailer" + pw);
  if (!trailer_text) return std::nullopt;
  const PdfValue trailer = MiniParser(*trailer_text).value();
  const PdfValue* encrypt = trailer.find("Encrypt");
  const PdfValue* id = trailer.find("ID");
  if (encrypt == nullptr || encrypt->kind != PdfValue::Kind::Reference) return std::nullopt;
  auto encrypt_text =
      run("qpdf --show-object=" + std::to_string(static_cast<int>(encrypt->number)) + pw);
  if (!encrypt_text) return std::nullopt;
  const PdfValue e = MiniParser(*encrypt_text).value();

  QpdfEncryption out;
  SecurityDictionary& d = out.dictionary;
  if (const PdfValue* f = e.find("Filter")) d.filter = bytes_of(f->text);
  d.v = integer(e.find("V"), 0);
  d.r = integer(e.find("R"), 0);
  d.o = string_bytes(e.find("O"));
  d.u = string_bytes(e.find("U"));
  d.oe = string_bytes(e.find("OE"));
  d.ue = string_bytes(e.find("UE"));
  d.perms = string_bytes(e.find("Perms"));
  d.p = static_cast<std::int32_t>(static_cast<std::uint32_t>(integer(e.find("P"), -1)));
  if (const PdfValue* m = e.find("EncryptMetadata"); m && m->kind == PdfValue::Kind::Boolean) {
    d.encrypt_metadata = m->number != 0;
  }
  std::int64_t stdcf_length = 0;
  if (const PdfValue* cf = e.find("CF")) {
    for (std::size_t i = 0; i < cf->keys.size(); ++i) {
      const std::string& name = cf->keys[i];
      const PdfValue& filter = cf->values[i];
      const PdfValue* cfm = filter.find("CFM");
      d.crypt_filters.push_back({bytes_of(name), crypt_method_from_cfm(cfm ? cfm->text : "")});
      if (name == "StdCF") stdcf_length = integer(filter.find("Length"), 0);
    }
  }
  if (const PdfValue* s = e.find("StmF")) d.stm_f = bytes_of(s->text);
  if (const PdfValue* s = e.find("StrF")) d.str_f = bytes_of(s->text);
  if (const PdfValue* s = e.find("EFF")) d.eff = bytes_of(s->text);
  if (d.v >= 5) {
    d.length = 256;
  } else if (d.v == 4) {
    d.length = stdcf_length >= 1 ? (stdcf_length <= 32 ? stdcf_length * 8 : stdcf_length) : 128;
  } else {
    d.length = integer(e.find("Length"), 40);
  }
  if (id != nullptr && !id->items.empty()) out.first_id = string_bytes(&id->items[0]);
  return out;
}

// The file key qpdf derives with a password, in lower-case hex.
inline std::optional<std::string> qpdf_file_key(const std::filesystem::path& file,
                                                std::string_view password) {
  auto out = run("qpdf --show-encryption --show-encryption-key --password=" + shell_quote(password) +
                 " " + shell_quote(file.string()));
  if (!out) return std::nullopt;
  const std::string marker = "Encryption key = ";
  const std::size_t at = out->find(marker);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + marker.size();
  return out->substr(start, out->find('\n', start) - start);
}

}  // namespace pdfdrell::crypt::test_support
