#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

namespace {

std::string system_error_text(const std::string& file_name) {
  return format("%s: %s", file_name.c_str(), std::strerror(errno));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

Bytes load_file(Output& out, const std::string& file_name) {
  try {
    struct stat info;
    if (::stat(file_name.c_str(), &info) != 0) throw Failure(system_error_text(file_name));
    if (!S_ISREG(info.st_mode)) throw Failure(format("%s: not a regular file", file_name.c_str()));
    int64_t size = info.st_size;
    if (size == 0) {
      out.log_and_print("WARNING: [%s] is a 0 byte file\n", file_name.c_str());
      return Bytes();
    }
    if (size < 0) {
      out.log_and_print("ERROR: [%s] has reported size %d\n", file_name.c_str(),
                        static_cast<int>(size));
      throw Failure("error loading " + file_name);
    }
    Descriptor fd(::open(file_name.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw Failure(system_error_text(file_name));
    Bytes bytes;
    try {
      if (static_cast<uint64_t>(size) > bytes.max_size()) throw std::length_error("file size");
      size_t length = static_cast<size_t>(size);
#if defined(__cpp_lib_string_resize_and_overwrite)
      // Read straight into the new buffer: filling it with zeros first would
      // touch every byte once more. The count given to the callback is not
      // used: some libraries pass the buffer's capacity there.
      bytes.resize_and_overwrite(length, [&](char* buffer, size_t) {
        read_exactly(fd.get(), buffer, length, file_name);
        return length;
      });
#else
      bytes.resize(length);
      read_exactly(fd.get(), bytes.data(), length, file_name);
#endif
    } catch (const std::bad_alloc&) {
      throw Failure(format("%s: %lld bytes do not fit in memory", file_name.c_str(),
                           static_cast<long long>(size)));
    } catch (const std::length_error&) {
      throw Failure(format("%s: %lld bytes do not fit in memory", file_name.c_str(),
                           static_cast<long long>(size)));
    }
    out.log_only("[%s] loaded, %lld bytes\n", file_name.c_str(), static_cast<long long>(size));
    return bytes;
  } catch (const Failure&) {
    out.log_and_print("ERROR: error loading [%s]\n", file_name.c_str());
    throw;
  }
}

bool file_holds(const std::string& file_name, std::string_view bytes) {
  int descriptor = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) != bytes.size())
    return false;
  char buffer[65536];
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::read(descriptor, buffer, std::min(sizeof buffer, bytes.size() - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || std::memcmp(buffer, bytes.data() + done, static_cast<size_t>(got)) != 0)
      return false;
    done += static_cast<size_t>(got);
  }
  // Nothing may follow: the file could have grown since its size was read.
  ssize_t more = ::read(descriptor, buffer, 1);
  return more == 0;
}

int64_t file_size(const std::string& file_name) {
  struct stat info;
  if (::stat(file_name.c_str(), &info) != 0) return 0;
  // Directories have a size on disk on POSIX systems; only regular files count.
  if (!S_ISREG(info.st_mode)) return 0;
  return info.st_size;
}

bool file_exists(const std::string& file_name) {
  struct stat info;
  return ::stat(file_name.c_str(), &info) == 0;
}

bool is_directory(const std::string& file_name) {
  struct stat info;
  return ::stat(file_name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> list_directory(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return names;
  while (struct dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::pair<std::string, std::string> split_resource_name(std::string_view text) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {std::string(text), std::string()};
  return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

std::string base_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string to_backslashes(std::string_view path) {
  std::string out(path);
  for (char& ch : out)
    if (ch == '/') ch = '\\';
  return out;
}

void read_exactly(int descriptor, char* buffer, size_t count, const std::string& file_name) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(descriptor, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw Failure(format("read %d of %d bytes from [%s]", static_cast<int>(done),
                           static_cast<int>(count), file_name.c_str()));
    done += static_cast<size_t>(n);
  }
}

void write_exactly(int descriptor, const char* buffer, size_t count, const std::string& file_name) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(descriptor, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw Failure(format("write %d of %d bytes from [%s]", static_cast<int>(done),
                           static_cast<int>(count), file_name.c_str()));
    done += static_cast<size_t>(n);
  }
}

void write_file(const std::string& file_name, std::string_view bytes) {
  Descriptor fd(::open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (fd.get() < 0) throw Failure(system_error_text(file_name));
  write_exactly(fd.get(), bytes.data(), bytes.size(), file_name);
  if (::close(fd.release()) != 0) throw Failure(system_error_text(file_name));
}

namespace {

// The classic replacing write: a temporary file under the final name plus
// kTemporarySuffix, renamed over the final name once complete.
bool write_through_temporary(const std::string& file_name, std::string_view bytes,
                             Durability durability) {
  std::string temporary = file_name + kTemporarySuffix;
  try {
    bool existed = file_exists(file_name);
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) throw Failure(system_error_text(temporary));
    write_exactly(fd.get(), bytes.data(), bytes.size(), temporary);
    if (durability == Durability::Synced && ::fsync(fd.get()) != 0 && errno != EINVAL)
      throw Failure(system_error_text(temporary));
    if (::close(fd.release()) != 0) throw Failure(system_error_text(temporary));
    if (std::rename(temporary.c_str(), file_name.c_str()) != 0)
      throw Failure(system_error_text(file_name));
    return existed;
  } catch (const Failure&) {
    ::unlink(temporary.c_str());
    throw;
  }
}

#ifdef O_TMPFILE
// The folder part of a path, "." for a bare name.
std::string folder_of(const std::string& file_name) {
  size_t slash = file_name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file_name.substr(0, slash);
}

enum class Linked { Created, Replaced, Unsupported };

// The same write through a file that has no name until it is complete
// (O_TMPFILE): a new file then costs one entry in the folder instead of a
// temporary entry, a rename and a removal, which in a folder of thousands
// of files is most of a save's work. A file that exists already is replaced
// by giving the complete file the temporary name and renaming it over. File
// systems without unnamed files are reported as Unsupported before anything
// is written.
Linked write_through_unnamed_file(const std::string& file_name, std::string_view bytes,
                                  Durability durability, bool known_to_exist) {
  std::string temporary = file_name + kTemporarySuffix;
  Descriptor fd(::open(folder_of(file_name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return Linked::Unsupported;
  write_exactly(fd.get(), bytes.data(), bytes.size(), temporary);
  if (durability == Durability::Synced && ::fsync(fd.get()) != 0 && errno != EINVAL)
    throw Failure(system_error_text(temporary));
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
  auto link_as = [&](const std::string& name) {
    return ::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (!known_to_exist) {
    if (link_as(file_name)) {
      if (::close(fd.release()) != 0) {
        std::string failure = system_error_text(file_name);
        ::unlink(file_name.c_str());
        throw Failure(failure);
      }
      return Linked::Created;
    }
    // Without /proc the file cannot be given a name: write it the classic way.
    if (errno != EEXIST) return Linked::Unsupported;
  }
  // A temporary file left by a run that was stopped is replaced, as the
  // classic write truncates it.
  if (!link_as(temporary)) {
    if (errno == ENOENT && known_to_exist) return Linked::Unsupported;  // no /proc
    if (!(errno == EEXIST && ::unlink(temporary.c_str()) == 0 && link_as(temporary)))
      throw Failure(system_error_text(temporary));
  }
  try {
    if (::close(fd.release()) != 0) throw Failure(system_error_text(temporary));
    if (std::rename(temporary.c_str(), file_name.c_str()) != 0)
      throw Failure(system_error_text(file_name));
  } catch (const Failure&) {
    ::unlink(temporary.c_str());
    throw;
  }
  return Linked::Replaced;
}
#endif

}  // namespace

bool write_file_replacing(const std::string& file_name, std::string_view bytes,
                          Durability durability, bool known_to_exist) {
#ifdef O_TMPFILE
  switch (write_through_unnamed_file(file_name, bytes, durability, known_to_exist)) {
    case Linked::Created: return false;
    case Linked::Replaced: return true;
    case Linked::Unsupported: break;
  }
#endif
  (void)known_to_exist;
  return write_through_temporary(file_name, bytes, durability);
}

bool make_directories(const std::string& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  return is_directory(directory);
}

bool remove_file(const std::string& file_name) { return ::unlink(file_name.c_str()) == 0; }

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Separators of both kinds; a colon, which on the platform the games
    // run on makes a drive prefix or names a stream of another file; and
    // control characters (NUL included), which no file name there holds.
    if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

namespace {

// The name with unprintable bytes as \xNN, for messages.
std::string printable(std::string_view name) {
  std::string shown;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7F ? format("\\x%02X", byte) : std::string(1, c);
  }
  return shown;
}

}  // namespace

std::string join_under(std::string_view directory, std::string_view name) {
  if (!is_plain_file_name(name))
    throw Failure(format("unsafe file name [%s] refused: it would leave [%s]",
                         printable(name).c_str(), printable(directory).c_str()));
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

void for_each_file_in(const std::string& directory,
                      const std::function<void(const std::string& path)>& action) {
  std::vector<std::string> entries = list_directory(directory);
  // An open directory always lists "." and "..": nothing means no directory.
  if (entries.empty()) throw Failure("cannot open directory " + directory);
  for (const std::string& entry : entries) {
    if (!is_plain_file_name(entry)) continue;
    try {
      action(join_under(directory, entry));
    } catch (const std::exception&) {
      // One file that cannot be handled does not stop the walk.
    }
  }
}

}  // namespace vexmoor
