// The text fields of the script records: a string of 16 bytes that holds
// up to 15 bytes in place and longer texts on the heap.
//
// A script's records are many and mostly empty or short texts (variable
// names, resource names, object names): a std::string takes 32 bytes, so an
// action with its three objects and two texts was 432 bytes, nearly a
// quarter of them string headers. In place the last byte is 15 minus the
// length, so a text of 15 bytes ends with the zero byte `c_str` needs;
// on the heap it is kHeapTag, the first eight bytes the pointer and the
// next four the length. The bytes are copied in and out, so the type has
// byte alignment and packs between the records' integers.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vexmoor {

class ShortString {
 public:
  ShortString() noexcept { set_inline_size(0); }
  ShortString(std::string_view text) { init(text); }
  ShortString(const std::string& text) { init(text); }
  ShortString(const char* text) { init(text); }
  ShortString(const ShortString& other) { init(other.view()); }
  ShortString(ShortString&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
  }
  ~ShortString() {
    if (on_heap()) delete[] heap_data();
  }

  ShortString& operator=(const ShortString& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  ShortString& operator=(ShortString&& other) noexcept {
    if (this != &other) {
      if (on_heap()) delete[] heap_data();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_inline_size(0);
    }
    return *this;
  }
  ShortString& operator=(std::string_view text) { return assign(text); }
  ShortString& operator=(const std::string& text) { return assign(text); }
  ShortString& operator=(const char* text) { return assign(text); }

  ShortString& assign(std::string_view text) {
    if (text.size() <= kInline && !on_heap()) {
      // The text may lie inside this one.
      copy_bytes(bytes_, text.data(), text.size());
      set_inline_size(text.size());
      return *this;
    }
    ShortString copy(text);
    return *this = std::move(copy);
  }
  // `first` and then `second`.
  ShortString& assign_joined(std::string_view first, std::string_view second) {
    const size_t size = first.size() + second.size();
    if (size <= kInline && !on_heap()) {
      // Through a copy: either text may lie inside this one.
      char joined[kInline];
      if (!first.empty()) std::memcpy(joined, first.data(), first.size());
      if (!second.empty()) std::memcpy(joined + first.size(), second.data(), second.size());
      std::memcpy(bytes_, joined, size);
      set_inline_size(size);
      return *this;
    }
    std::string joined;
    joined.reserve(size);
    joined.append(first).append(second);
    return assign(joined);
  }
  void clear() {
    if (on_heap()) delete[] heap_data();
    set_inline_size(0);
  }

  size_t size() const {
    if (on_heap()) {
      uint32_t size;
      std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
      return size;
    }
    return kInline - static_cast<unsigned char>(bytes_[kInline]);
  }
  bool empty() const { return size() == 0; }
  const char* data() const { return on_heap() ? heap_data() : bytes_; }
  const char* c_str() const { return data(); }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](size_t i) const { return data()[i]; }

  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortString& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const ShortString& a, const ShortString& b) { return a.view() <=> b.view(); }

 private:
  static constexpr size_t kInline = 15;
  static constexpr unsigned char kHeapTag = 0x80;

  bool on_heap() const { return static_cast<unsigned char>(bytes_[kInline]) == kHeapTag; }
  char* heap_data() const {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  void set_inline_size(size_t size) {
    bytes_[size] = '\0';
    bytes_[kInline] = static_cast<char>(kInline - size);
  }
  [[noreturn]] static void too_long();
  // Copies `size` bytes, at most kInline, by two loads that overlap where
  // the size is not a power of two and that both come before the stores,
  // so the bytes may overlap `to`; no call to memmove for a few bytes, and
  // none at all for an empty view, which may have no data.
  static void copy_bytes(char* to, const char* from, size_t size) {
    auto copy = [&](auto word) {
      decltype(word) head, tail;
      std::memcpy(&head, from, sizeof head);
      std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
      std::memcpy(to, &head, sizeof head);
      std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
    };
    if (size >= 8) {
      copy(uint64_t{});
    } else if (size >= 4) {
      copy(uint32_t{});
    } else if (size >= 2) {
      copy(uint16_t{});
    } else if (size == 1) {
      to[0] = from[0];
    }
  }
  // Only on a new or emptied string.
  void init(std::string_view text) {
    if (text.size() <= kInline) {
      copy_bytes(bytes_, text.data(), text.size());
      set_inline_size(text.size());
      return;
    }
    if (text.size() > UINT32_MAX) too_long();
    char* data = new char[text.size() + 1];
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    const uint32_t size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &data, sizeof data);
    std::memcpy(bytes_ + sizeof data, &size, sizeof size);
    bytes_[kInline] = static_cast<char>(kHeapTag);
  }

  char bytes_[kInline + 1];
};

inline std::string operator+(const std::string& a, const ShortString& b) {
  return std::string(a).append(b.view());
}
inline std::string operator+(const ShortString& a, const std::string& b) {
  return std::string(a.view()).append(b);
}
inline std::string operator+(char a, const ShortString& b) {
  return std::string(1, a).append(b.view());
}
inline std::string operator+(const ShortString& a, char b) {
  return std::string(a.view()).append(1, b);
}

std::ostream& operator<<(std::ostream& out, const ShortString& text);

}  // namespace vexmoor
