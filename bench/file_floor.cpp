/*
 * Writes a plan out as lines of text and later replays it, so save_floor_plan and run_file_floor
 * share one line format and must change together. The replay parses the whole plan, then does the
 * reads, then the writes. make_floor_folders must come first, as the replay creates no folders.
 * The helpers throw on failure, which run_file_floor turns into a message and a return of 1.
 */
#include "file_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vexmoor::bench {

namespace {

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than asked, so the loop resumes after the last byte taken.
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) throw std::runtime_error("write failed");
    data += n;
    size -= static_cast<size_t>(n);
  }
}

uint64_t read_whole(const std::string& path, std::string& buffer) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  uint64_t total = 0;
  // The caller's buffer is reused, so only the first file pays for growing it.
  buffer.resize(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) throw std::runtime_error("read failed: " + path);
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
  }
  ::close(fd);
  return total;
}

void write_atomically(const FloorFile& file, const std::string& bytes) {
  // O_TMPFILE takes a folder, and a link cannot cross file systems, hence the destination's own
  // folder.
  std::string folder = std::filesystem::path(file.path).parent_path().string();
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    write_all(fd, bytes.data(), file.size);
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // The flag follows the /proc link to the open file. Linking fails if the final name already
    // exists, whereas the rename below replaces it.
    if (::linkat(AT_FDCWD, self, AT_FDCWD, file.path.c_str(), AT_SYMLINK_FOLLOW) != 0)
      throw std::runtime_error("link failed: " + file.path);
    ::close(fd);
    return;
  }
#endif
  std::string temporary = file.path + ".floor-new";
  fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + temporary);
  write_all(fd, bytes.data(), file.size);
  ::close(fd);
  if (std::rename(temporary.c_str(), file.path.c_str()) != 0)
    throw std::runtime_error("rename failed: " + file.path);
}

}  // namespace

void save_floor_plan(const FloorPlan& plan, const std::string& file_name) {
  std::ofstream out(file_name);
  for (const std::string& path : plan.reads) out << "read " << path << '\n';
  for (const FloorFile& file : plan.writes) out << "write " << file.size << ' ' << file.path << '\n';
  if (!out) throw std::runtime_error("cannot write " + file_name);
}

void make_floor_folders(const FloorPlan& plan) {
  for (const FloorFile& file : plan.writes)
    std::filesystem::create_directories(std::filesystem::path(file.path).parent_path());
}

int run_file_floor(const std::string& plan_file) {
  try {
    std::ifstream in(plan_file);
    FloorPlan plan;
    std::string line;
    uint64_t largest = 0;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "read") {
        plan.reads.push_back(line.substr(5));
      } else if (kind == "write") {
        FloorFile file;
        words >> file.size;
        // Drops the one space after the size, so "write 12 a b" gives size 12 and path "a b".
        words.get();
        std::getline(words, file.path);
        largest = std::max(largest, file.size);
        plan.writes.push_back(std::move(file));
      }
    }
    std::string buffer;
    uint64_t read = 0;
    for (const std::string& path : plan.reads) read += read_whole(path, buffer);
    // Sizes 10 and 300 share one 300-byte string, the first file taking its first 10 bytes.
    const std::string bytes(largest, 'x');
    for (const FloorFile& file : plan.writes) write_atomically(file, bytes);
    // A plan that cannot be opened or lists no reads ends here with 1.
    return read > 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "file floor: %s\n", error.what());
    return 1;
  }
}

}  // namespace vexmoor::bench
