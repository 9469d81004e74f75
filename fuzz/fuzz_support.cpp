/*
 * Gives the fuzz targets their failure report, the slicing of their input and their file access.
 * The scratch directory and the sink descriptor are function-local statics, made at the first call
 * and shared by every later one. File steps that a target cannot go on without end in fuzz_fail,
 * while read_file and list_dir leave a failed open to the caller.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void fuzz_fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

std::string_view ByteReader::bytes(size_t n) {
  // Compared with what is left, since pos_ + n could wrap for a huge n. With 10 bytes and pos_ at
  // 7, a request for 5 gives 3. The view points into the input itself.
  if (n > size_ - pos_) n = size_ - pos_;
  std::string_view part(reinterpret_cast<const char*>(data_) + pos_, n);
  pos_ += n;
  return part;
}

namespace {
std::string make_scratch_dir() {
  std::string base = "/tmp";
  struct stat st;
  if (const char* chosen = std::getenv("FUZZ_SCRATCH"); chosen && *chosen) {
    base = chosen;
  } else if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  } else if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
    base = tmp;
  }
  std::string path = base + "/bbsfuzz.XXXXXX";
  // mkdtemp puts the real name over the X's in place, so path must be writable and is the result.
  if (!::mkdtemp(path.data())) {
    std::perror("fuzz: cannot make a scratch directory");
    std::abort();
  }
  return path;
}

void remove_scratch_dir() {
  const std::string& dir = scratch_dir();
  // Removes plain files only; a subdirectory would stay and make rmdir fail.
  for (const std::string& name : list_dir(dir)) ::unlink((dir + "/" + name).c_str());
  ::rmdir(dir.c_str());
}
}  // namespace

const std::string& scratch_dir() {
  // Never destroyed, so that it is still there when the exit handler runs.
  static const std::string* dir = [] {
    auto* path = new std::string(make_scratch_dir());
    std::atexit(remove_scratch_dir);
    return path;
  }();
  return *dir;
}

std::string scratch_file(const char* name) { return scratch_dir() + "/" + name; }

void write_file(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write may take only part of the bytes, hence the loop; counting 0 as a failure keeps it
    // from spinning.
    FUZZ_CHECK(n > 0);
    done += static_cast<size_t>(n);
  }
  FUZZ_CHECK(::close(fd) == 0);
}

bool read_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char block[65536];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
  ::close(fd);
  // 0 is the end of the file and -1 a read error, after which bytes still holds what came before
  // it.
  return n == 0;
}

int error_sink() {
  static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  // A directory that cannot be opened looks the same as an empty one.
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}
