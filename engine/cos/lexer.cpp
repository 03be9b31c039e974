#include "engine/cos/lexer.h"

#include <cstring>

namespace pdfdrell::cos {

bool Lexer::match_keyword(std::string_view keyword) noexcept {
  skip_whitespace();
  const std::size_t n = data_.size();
  if (pos_ > n || n - pos_ < keyword.size()) return false;
  if (std::memcmp(data_.data() + pos_, keyword.data(), keyword.size()) != 0) return false;
  const std::size_t after = pos_ + keyword.size();
  if (after < n && detail::kByteClass[data_[after]] == detail::kRegular) return false;
  pos_ = after;
  return true;
}

}  // namespace pdfdrell::cos
