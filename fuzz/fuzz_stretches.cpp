// A log converted in stretches on several threads against the line loop
// alone: the same card file, progress marks, counts and outcome. The
// stretches are a few bytes to a few hundred long, so that they start inside
// headers, bodies, long lines and CR LF pairs.
//
// Input: a byte for the stretch size (1 to 256), a byte whose low bits give
// the helper threads (1 to 3) and whose bit 2 sets /N; the rest is the log.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "logcard/line_loop.h"
#include "logcard/parallel.h"

using namespace logcard;

namespace {

struct Result {
  std::string card, marks;
  Stop stop = Stop::none;
  int messages = 0, mails = 0;
};

Result convert(const std::string& log_path, bool subjectless, const StretchPlan* plan) {
  std::string card_path = scratch_file("out.crd"), marks_path = scratch_file("marks");
  Result r;
  {
    int log_fd = ::open(log_path.c_str(), O_RDONLY);
    FUZZ_CHECK(log_fd >= 0);
    InputStream in(log_fd, StreamMode::text);
    OutputStream out(::open(card_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
    OutputStream marks(::open(marks_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
    LogcardRun run(in, out, marks);
    run.options.subjectless = subjectless;
    r.stop = plan ? convert_log_in_parallel(run, *plan).stop : convert_log(run, SkipPolicy::plain_lines);
    r.messages = run.msg.message_count;
    r.mails = run.msg.mail_count;
  }
  FUZZ_CHECK(read_file(card_path, r.card));
  FUZZ_CHECK(read_file(marks_path, r.marks));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  uint64_t stretch = in.byte() + 1u;
  uint8_t flags = in.byte();
  std::string_view log = in.rest();
  std::string log_path = scratch_file("in.log");
  write_file(log_path, log);

  bool subjectless = flags & 4;
  StretchPlan plan{log.size(), stretch, 1u + flags % 3};
  Result alone = convert(log_path, subjectless, nullptr);
  Result stretched = convert(log_path, subjectless, &plan);
  FUZZ_CHECK(stretched.stop == alone.stop);
  FUZZ_CHECK(stretched.messages == alone.messages);
  FUZZ_CHECK(stretched.mails == alone.mails);
  FUZZ_CHECK(stretched.marks == alone.marks);
  FUZZ_CHECK(stretched.card == alone.card);
  return 0;
}
