// qpdf as an oracle: it writes encrypted files, and we read back the
// encryption dictionary and file key it reports. Running it and the files
// around it are the shared test support's; what is read back is ours.
#pragma once

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/crypt/security_dictionary.h"
#include "engine/crypt/tests/test_bytes.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::crypt::test_support {

inline bool qpdf_available() { return testing::peer_available("qpdf"); }

// qpdf's standard output; nothing when it failed. Its status 3 (warnings
// only) still gives a result.
inline std::optional<std::string> qpdf(std::vector<std::string> args) {
  args.insert(args.begin(), "qpdf");
  testing::PeerResult r = testing::run_peer(args);
  if (r.exit_code != 0 && r.exit_code != 3) return std::nullopt;
  return r.out;
}

inline std::string minimal_pdf() {
  testing::PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.trailer("/Root 1 0 R");
  return b.build();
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
  const std::string pw = "--password=" + std::string(password);
  auto trailer_text = qpdf({"--show-object=trailer", pw, file.string()});
  if (!trailer_text) return std::nullopt;
  const PdfValue trailer = MiniParser(*trailer_text).value();
  const PdfValue* encrypt = trailer.find("Encrypt");
  const PdfValue* id = trailer.find("ID");
  if (encrypt == nullptr || encrypt->kind != PdfValue::Kind::Reference) return std::nullopt;
  auto encrypt_text = qpdf(
      {"--show-object=" + std::to_string(static_cast<int>(encrypt->number)), pw, file.string()});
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
  auto out = qpdf({"--show-encryption", "--show-encryption-key",
                   "--password=" + std::string(password), file.string()});
  if (!out) return std::nullopt;
  const std::string marker = "Encryption key = ";
  const std::size_t at = out->find(marker);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + marker.size();
  return out->substr(start, out->find('\n', start) - start);
}

}  // namespace pdfdrell::crypt::test_support
