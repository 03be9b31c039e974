// Hostile encryption dictionaries, passwords and object data: opening,
// permissions and decryption must neither crash nor loop.
//
// Input: r, v, flags, four bytes of /P, then fields each preceded by a
// length byte: /O, /U, /OE, /UE, /Perms, the first /ID string, the password
// and the object data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/crypt/object_crypt.h"
#include "engine/crypt/security_handler.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::crypt;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  ByteSpan field() {
    const std::size_t n = std::min<std::size_t>(byte(), size_ - pos_);
    ByteSpan out(data_ + pos_, n);
    pos_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  SecurityDictionary d;
  d.r = in.byte() % 8;
  d.v = in.byte() % 7;
  const std::uint8_t flags = in.byte();
  d.encrypt_metadata = (flags & 1) != 0;
  d.length = (flags & 2) != 0 ? 128 : 40 + (flags >> 2);
  std::uint32_t p = 0;
  for (int i = 0; i < 4; ++i) p = p << 8 | in.byte();
  d.p = static_cast<std::int32_t>(p);
  auto vec = [](ByteSpan s) { return ByteVector(s.begin(), s.end()); };
  d.o = vec(in.field());
  d.u = vec(in.field());
  d.oe = vec(in.field());
  d.ue = vec(in.field());
  d.perms = vec(in.field());
  const ByteVector first_id = vec(in.field());
  const ByteSpan password = in.field();
  const ByteSpan object = in.field();
  const CryptMethod method = static_cast<CryptMethod>((flags >> 4) % 4);
  d.crypt_filters.push_back({ByteVector{'S', 't', 'd', 'C', 'F'}, method});
  if ((flags & 0x40) != 0) d.str_f = d.stm_f = ByteVector{'S', 't', 'd', 'C', 'F'};

  (void)open_without_password(d);
  auto opened = authenticate(d, first_id, as_chars(password));
  if (opened) {
    const SecurityHandler& h = **opened;
    (void)effective_permissions(h);
    const ByteVector plain = crypt_object_data(h, method, 12, 0, object, Direction::Decrypt);
    (void)crypt_object_data(h, method, 12, 0, plain, Direction::Encrypt);
    (void)unlock_owner(h, first_id, as_chars(password));
  }
  return 0;
}
