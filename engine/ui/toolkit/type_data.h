// Data the UI keeps in the window's context between passes: one value per
// type (the theme's palette, a plugin's state) and values under text keys
// (flags that one part leaves for another). Temporary: never persisted.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace pdfdrell::ui::toolkit {

class TypeData {
 public:
  // A copy of the value stored for T, if any.
  template <class T>
  std::optional<T> get() const {
    std::shared_lock lock(mutex_);
    const auto found = by_type_.find(std::type_index(typeid(T)));
    if (found == by_type_.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&found->second)) return *value;
    return std::nullopt;
  }
  template <class T>
  void insert(T value) {
    std::unique_lock lock(mutex_);
    by_type_[std::type_index(typeid(T))] = std::move(value);
  }
  template <class T>
  void remove() {
    std::unique_lock lock(mutex_);
    by_type_.erase(std::type_index(typeid(T)));
  }

  // A copy of the value under `key` when it holds a T.
  template <class T>
  std::optional<T> get_temp(std::string_view key) const {
    std::shared_lock lock(mutex_);
    const auto found = by_key_.find(key);
    if (found == by_key_.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&found->second)) return *value;
    return std::nullopt;
  }
  template <class T>
  void insert_temp(std::string_view key, T value) {
    std::unique_lock lock(mutex_);
    by_key_.insert_or_assign(std::string(key), std::any(std::move(value)));
  }
  void remove_temp(std::string_view key) {
    std::unique_lock lock(mutex_);
    if (const auto found = by_key_.find(key); found != by_key_.end()) by_key_.erase(found);
  }

 private:
  mutable std::shared_mutex mutex_;  // guards both maps
  std::map<std::type_index, std::any> by_type_;
  std::map<std::string, std::any, std::less<>> by_key_;
};

}  // namespace pdfdrell::ui::toolkit
