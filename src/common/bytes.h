// Bounded little-endian access to byte buffers.
//
// Game files are byte strings held in std::string (`Bytes`). `ByteReader` is
// a cursor over a view of such a buffer: every read checks the bytes left
// before it touches them, and counts read from a file are checked with
// `check_count` before anything is reserved, so a damaged file gives a clear
// `Failure` ("<what>: ... past the end ...") instead of a read outside the
// buffer. The free functions read and patch fields at fixed offsets, with the
// same checks; integers are assembled from bytes, never by casting pointers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vexmoor {

using Bytes = std::string;

class ByteReader {
 public:
  // `what` names the data in error messages (a file or resource name).
  explicit ByteReader(std::string_view data, std::string what = "data");
  // The reader keeps a view: a temporary buffer would dangle.
  ByteReader(std::string&&, std::string = "data") = delete;

  size_t size() const { return data_.size(); }
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }
  const std::string& what() const { return what_; }
  std::string_view data() const { return data_; }

  // Inline: the readers call these once per field of every record.
  uint8_t u8() {
    need(1);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(data_[pos_]) |
                                       (static_cast<uint8_t>(data_[pos_ + 1]) << 8));
    pos_ += 2;
    return v;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    need(4);
    const char* p = data_.data() + pos_;
    pos_ += 4;
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // Exactly `n` raw bytes.
  std::string_view bytes(size_t n);
  // A fixed-length text field cut at its first zero byte.
  std::string text(size_t n);
  // An 8-byte resource name, cut at its first zero byte.
  std::string resref() { return text(8); }
  void skip(size_t n);
  void seek(size_t offset);
  // A reader over [offset, offset + length) of this reader's data.
  ByteReader sub(size_t offset, size_t length) const;
  // Fails unless `count` records of `record_size` bytes fit in what is left
  // after `offset` (overflow-safe).
  void check_count(size_t offset, uint64_t count, size_t record_size) const;

 private:
  void need(size_t n) const {
    if (n > remaining()) fail_past_end(n);
  }
  [[noreturn]] void fail_past_end(size_t n) const;

  std::string_view data_;
  std::string what_;
  size_t pos_ = 0;
};

// Fixed-offset reads; each fails with a clear message past the end.
uint8_t read_u8(std::string_view data, size_t offset);
int read_s8(std::string_view data, size_t offset);
uint16_t read_u16(std::string_view data, size_t offset);
uint32_t read_u32(std::string_view data, size_t offset);
int32_t read_i32(std::string_view data, size_t offset);
// The text field [offset, offset + length) cut at its first zero byte.
std::string read_text_field(std::string_view data, size_t offset, size_t length);
std::string read_resref(std::string_view data, size_t offset);

// Fixed-offset writes into an existing buffer; each fails past the end.
void write_u8(Bytes& data, size_t offset, int value);  // negative: value + 256
void write_u16(Bytes& data, size_t offset, uint32_t value);
void write_u32(Bytes& data, size_t offset, uint32_t value);
void write_bytes(Bytes& data, size_t offset, std::string_view bytes);
// The name fitted to 8 bytes.
void write_resref(Bytes& data, size_t offset, std::string_view name);

// Unchecked little-endian reads, for decoders of a table whose bounds were
// checked once (the program runs on little-endian machines only).
inline uint16_t load_le16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline uint32_t load_le32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t load_le64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The 8-byte name field at `p` as one number, cut at its first zero byte
// (the bytes from it on read as zero).
inline uint64_t load_name_field(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  // The lowest zero byte: the classic test marks it exactly (higher marks
  // may be false, but only the lowest one is used). Its mark and every bit
  // below it, shifted down one byte with the sign copied in, keep the bytes
  // below it; with no zero byte (or the last byte the only one) the mask is
  // all ones. No branch: names end anywhere.
  uint64_t zeros = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  return v & static_cast<uint64_t>(static_cast<int64_t>(zeros ^ (zeros - 1)) >> 8);
}

// Little-endian texts of integers, for building buffers by appending.
std::string le16(uint32_t value);
std::string le32(uint32_t value);
// The text cut or padded with zero bytes to exactly n bytes.
std::string fit_text(std::string_view text, size_t n);

}  // namespace vexmoor
