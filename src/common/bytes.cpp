/*
 * Reads and patches integers and texts in byte buffers, throwing Failure before a range outside
 * the buffer is touched. The reader's methods advance one shared position, so the order of calls
 * decides which field each one gets; sub and check_count leave it alone. The free functions take
 * an offset each time and keep no state. The wider writes build their bytes with le16, le32 or
 * fit_text and hand them to write_bytes, which overwrites in place and keeps the buffer's length.
 */
#include "common/bytes.h"

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

namespace {

[[noreturn]] void past_end(const std::string& what, size_t offset, size_t n, size_t size) {
  throw Failure(format("%s: %zu bytes at offset %zu past the end of %zu bytes", what.c_str(), n,
                       offset, size));
}

void check_range(std::string_view data, size_t offset, size_t n) {
  // The subtraction cannot wrap once offset is known to be within the size, whereas offset + n
  // could wrap to a small sum and pass.
  if (offset > data.size() || n > data.size() - offset) past_end("field", offset, n, data.size());
}

}  // namespace

ByteReader::ByteReader(std::string_view data, std::string what)
    : data_(data), what_(std::move(what)) {}

void ByteReader::fail_past_end(size_t n) const { past_end(what_, pos_, n, data_.size()); }

std::string_view ByteReader::bytes(size_t n) {
  need(n);
  std::string_view v = data_.substr(pos_, n);
  pos_ += n;
  return v;
}

std::string ByteReader::text(size_t n) {
  std::string_view v = bytes(n);
  size_t zero = v.find('\0');
  // With no zero byte, zero is npos and substr keeps all n bytes; the position has moved by n
  // either way.
  return std::string(v.substr(0, zero));
}

void ByteReader::skip(size_t n) {
  need(n);
  pos_ += n;
}

void ByteReader::seek(size_t offset) {
  // An offset equal to the size is accepted and leaves nothing to read.
  if (offset > data_.size()) past_end(what_, offset, 0, data_.size());
  pos_ = offset;
}

ByteReader ByteReader::sub(size_t offset, size_t length) const {
  if (offset > data_.size() || length > data_.size() - offset)
    past_end(what_, offset, length, data_.size());
  // The new reader starts at position 0 of its slice and views the same buffer, so it must not
  // outlive it.
  return ByteReader(data_.substr(offset, length), what_);
}

void ByteReader::check_count(size_t offset, uint64_t count, size_t record_size) const {
  if (offset > data_.size()) past_end(what_, offset, 0, data_.size());
  size_t left = data_.size() - offset;
  // Dividing avoids overflow in count * record_size: with 100 bytes left and 12-byte records, 100
  // / 12 is 8, so 8 records pass and 9 fail.
  if (record_size != 0 && count > left / record_size)
    throw Failure(format("%s: %llu records of %zu bytes at offset %zu past the end of %zu bytes",
                         what_.c_str(), static_cast<unsigned long long>(count), record_size,
                         offset, data_.size()));
}

uint8_t read_u8(std::string_view data, size_t offset) {
  check_range(data, offset, 1);
  return static_cast<uint8_t>(data[offset]);
}

int read_s8(std::string_view data, size_t offset) {
  int v = read_u8(data, offset);
  // 127 stays 127, 128 becomes -128 and 255 becomes -1.
  return v > 127 ? v - 256 : v;
}

uint16_t read_u16(std::string_view data, size_t offset) {
  check_range(data, offset, 2);
  return static_cast<uint16_t>(static_cast<uint8_t>(data[offset]) |
                               (static_cast<uint8_t>(data[offset + 1]) << 8));
}

uint32_t read_u32(std::string_view data, size_t offset) {
  check_range(data, offset, 4);
  return static_cast<uint32_t>(static_cast<uint8_t>(data[offset])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(data[offset + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(data[offset + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(data[offset + 3])) << 24);
}

int32_t read_i32(std::string_view data, size_t offset) {
  return static_cast<int32_t>(read_u32(data, offset));
}

std::string read_text_field(std::string_view data, size_t offset, size_t length) {
  check_range(data, offset, length);
  std::string_view v = data.substr(offset, length);
  return std::string(v.substr(0, v.find('\0')));
}

std::string read_resref(std::string_view data, size_t offset) {
  return read_text_field(data, offset, 8);
}

void write_u8(Bytes& data, size_t offset, int value) {
  check_range(data, offset, 1);
  // -1 is stored as 255, which read_s8 turns back into -1.
  data[offset] = static_cast<char>(value < 0 ? value + 256 : value);
}

void write_u16(Bytes& data, size_t offset, uint32_t value) {
  write_bytes(data, offset, le16(value));
}

void write_u32(Bytes& data, size_t offset, uint32_t value) {
  write_bytes(data, offset, le32(value));
}

void write_bytes(Bytes& data, size_t offset, std::string_view bytes) {
  check_range(data, offset, bytes.size());
  data.replace(offset, bytes.size(), bytes);
}

void write_resref(Bytes& data, size_t offset, std::string_view name) {
  write_bytes(data, offset, fit_text(name, 8));
}

std::string le16(uint32_t value) {
  std::string out(2, '\0');
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>((value >> 8) & 0xFF);
  return out;
}

std::string le32(uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string fit_text(std::string_view text, size_t n) {
  // A longer text is cut here and a shorter one padded below: for n = 8, a 3-byte name gains five
  // zero bytes, while an 8-byte one has no terminator.
  std::string out(text.substr(0, n));
  out.resize(n, '\0');
  return out;
}

}  // namespace vexmoor
