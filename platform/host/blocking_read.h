// Runs a host read that can block for good (statfs on a dead network mount) in a child process,
// so that neither the screen nor the program's exit waits for it. The parent waits for the
// answer up to a time limit and then abandons the child: it is killed, never waited for, and
// holds nothing of the program (no standard stream, no terminal, no signal handler, no exit
// clean-up), so even a child stuck in the kernel keeps nobody waiting. At most one child is
// outstanding per reader: while the last one has not ended, a read fails at once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>

namespace okapi::platform::host {

// The work done in the child: it may call only async-signal-safe functions (everything it needs
// is prepared before the fork and reached through `input`), writes its answer to `output` and
// says whether it has one.
using ChildWork = bool (*)(const void* input, void* output);

class BlockingReader {
 public:
  BlockingReader() = default;
  ~BlockingReader();  // closes the pipe of an abandoned child, without waiting for it
  BlockingReader(const BlockingReader&) = delete;
  BlockingReader& operator=(const BlockingReader&) = delete;

  // Runs `work` in a child that keeps only the descriptor `keep` (or none when negative) and
  // fills `output` (`size` bytes) with its answer. False when there is no answer within `limit`,
  // the work had none, or the last child of this reader is still outstanding.
  bool Read(std::chrono::milliseconds limit, ChildWork work, const void* input, int keep,
            void* output, size_t size);
  bool Outstanding() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;  // an abandoned child that had not ended
  int pipe_ = -1;   // the read end of its pipe
};

}  // namespace okapi::platform::host
