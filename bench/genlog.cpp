// genlog: writes deterministic, realistic captured logs for the benchmark.
//
//   genlog --size BYTES [--seed N] [--kind messages|mixed] > LOG
//   genlog --notepick-logs N --size-each BYTES [--dup-share S] [--seed N]
//          [--kind messages|mixed] --out DIR
//
// BYTES may end in K, M or G (binary multiples). The second form writes
// DIR/LOG001.LOG ... in which a share S (0 to 1, default 0.5) of the base
// notes is captured in more than one log, with another marker number each
// time. A summary goes to the standard error stream.
#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/output_stream.h"
#include "common/report.h"
#include "common/sysio.h"
#include "log_generator.h"

namespace {

// Passed as the block size of each log's stream: 1 MiB.
constexpr size_t kWriteBlock = 1 << 20;

// The parsed command line. notepick_logs picks the form: 0 means one log on standard output, 1 to
// 999 means that many files in out_dir. The first form uses size; the second uses size_each,
// dup_per_million and out_dir instead.
struct Options {
  uint64_t size = 0;
  uint64_t seed = 1;
  genlog::LogKind kind = genlog::LogKind::mixed;
  int notepick_logs = 0;
  uint64_t size_each = 0;
  uint32_t dup_per_million = 500000;
  std::string out_dir;
};

void print_usage(OutputStream& err) {
  err.write(
      "usage: genlog --size BYTES [--seed N] [--kind messages|mixed] > LOG\n"
      "       genlog --notepick-logs N --size-each BYTES [--dup-share S] [--seed N]\n"
      "              [--kind messages|mixed] --out DIR\n"
      "BYTES may end in K, M or G; S is a share from 0 to 1 (default 0.5).\n");
}

// Reads decimal digits and at most one unit letter: "64K" gives n = 64 and shift = 10, so 65536.
// Any other ending, such as "KB" or "k", gives shift -1 and fails. value is set only on success.
bool parse_bytes(const char* text, uint64_t& value) {
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it, so an old error would make a
  // good number fail.
  errno = 0;
  unsigned long long n = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *text == '-') return false;
  std::string_view unit(end);
  int shift = unit == "" ? 0 : unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
  // The bound is tested before shifting, which would drop high bits silently: with G, n may be at
  // most 2^34 - 1.
  if (shift < 0 || n > (~0ULL >> shift)) return false;
  value = n << shift;
  return true;
}

// Keeps the share as a whole number of millionths, so 0.25 becomes 250000.
bool parse_share(const char* text, uint32_t& per_million) {
  char* end = nullptr;
  double share = std::strtod(text, &end);
  // The negated range also turns away NaN, which strtod accepts and which fails both comparisons.
  if (end == text || *end != '\0' || !(share >= 0 && share <= 1)) return false;
  per_million = static_cast<uint32_t>(std::llround(share * 1000000));
  return true;
}

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name(argv[i]);
    // Every option takes a value, so a name at the end of the line is an error.
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    uint64_t n = 0;
    bool ok = true;
    if (name == "--size") {
      ok = parse_bytes(value, options.size);
    } else if (name == "--size-each") {
      ok = parse_bytes(value, options.size_each);
    } else if (name == "--seed") {
      // The seed goes through the same parser as the sizes, so "1K" means seed 1024.
      ok = parse_bytes(value, options.seed);
    } else if (name == "--notepick-logs") {
      // The limit of 999 keeps the log number within the three digits of LOG001.LOG.
      ok = parse_bytes(value, n) && n > 0 && n <= 999;
      options.notepick_logs = static_cast<int>(n);
    } else if (name == "--dup-share") {
      ok = parse_share(value, options.dup_per_million);
    } else if (name == "--out") {
      options.out_dir = value;
    } else if (name == "--kind") {
      std::string_view kind(value);
      ok = kind == "messages" || kind == "mixed";
      options.kind = kind == "messages" ? genlog::LogKind::messages : genlog::LogKind::mixed;
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  // Only the chosen form's needs are checked: --size is ignored beside --notepick-logs, while
  // --out without it is refused.
  if (options.notepick_logs > 0) return options.size_each > 0 && !options.out_dir.empty();
  return options.size > 0 && options.out_dir.empty();
}

int write_single_log(const Options& options, OutputStream& err) {
  genlog::World world(options.seed);
  OutputStream out(1, StreamMode::binary, kWriteBlock, false);
  // Stream 1 belongs to the single log; the logs of a set take 1000 and up, so the two forms draw
  // different numbers from one seed.
  genlog::LogGenerator generator(world, genlog::mix_seed(options.seed, 1), options.kind, out);
  generator.write_log(options.size);
  // Closed before the summary, so that a failed write gives an error and status 1 rather than
  // counts.
  if (out.close() != 0) {
    perror_form(err, "genlog: cannot write the log", out.error());
    return 1;
  }
  err.format("genlog: bytes=%llu base_notes=%llu\n",
             static_cast<unsigned long long>(generator.written()),
             static_cast<unsigned long long>(generator.base_notes()));
  return 0;
}

// Writes the logs in order from one World and one SharedNotes, which carries the notes still owed
// to a later log from one pass of the loop to the next. The first error ends the run and leaves
// the files written so far in place.
int write_notepick_logs(const Options& options, OutputStream& err) {
  genlog::World world(options.seed);
  genlog::SharedNotes notes(world, options.seed, options.dup_per_million, options.notepick_logs);
  // A folder named for the logs is made as needed, as a bench run names a fresh one.
  std::error_code made;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(options.out_dir, made);
  if (made) {
    perror_form(err, ("genlog: cannot make " + options.out_dir).c_str(), made.value());
    return 1;
  }
  uint64_t bytes = 0;
  for (int i = 0; i < options.notepick_logs; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/LOG%03d.LOG", i + 1);
    std::string path = options.out_dir + name;
    // An existing log of that name is emptied first; logs with higher numbers from an earlier,
    // larger run stay in the folder.
    int fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
      perror_form(err, ("genlog: cannot create " + path).c_str(), errno);
      return 1;
    }
    OutputStream out(fd, StreamMode::binary, kWriteBlock);
    // Must come before write_log, since SharedNotes hands out notes for the log set here.
    notes.start_log(i);
    genlog::LogGenerator generator(world, genlog::mix_seed(options.seed, 1000 + i), options.kind,
                                   out, &notes);
    generator.write_log(options.size_each);
    if (out.close() != 0) {
      perror_form(err, ("genlog: cannot write " + path).c_str(), out.error());
      return 1;
    }
    bytes += generator.written();
  }
  err.format("genlog: logs=%d bytes=%llu base_notes=%llu distinct=%llu shared=%llu\n",
             options.notepick_logs, static_cast<unsigned long long>(bytes),
             static_cast<unsigned long long>(notes.captures()),
             static_cast<unsigned long long>(notes.distinct()),
             static_cast<unsigned long long>(notes.shared()));
  return 0;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when a log or its folder cannot be written, and 0
// otherwise.
int main(int argc, char** argv) {
  OutputStream& err = error_stream();
  Options options;
  if (!parse_options(argc, argv, options)) {
    print_usage(err);
    return 2;
  }
  if (options.notepick_logs > 0) return write_notepick_logs(options, err);
  return write_single_log(options, err);
}
