// Runs a host read that may block (statvfs on a dead network mount, a printer device that does
// not answer) with a time limit, so that no host fact can freeze the program. The read runs on a
// thread of its own; when the limit passes first the caller gets no answer and goes on, and the
// thread is left to finish (or stay blocked) on its own, holding only its own copy of the work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace okapi::platform::host {

template <typename Read>
auto CallWithTimeLimit(std::chrono::milliseconds limit, Read read)
    -> std::optional<decltype(read())> {
  using Result = decltype(read());
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, read = std::move(read)]() mutable {
    Result result = read();
    std::lock_guard lock(shared->mutex);
    shared->result = std::move(result);
    shared->done.notify_all();
  }).detach();
  std::unique_lock lock(shared->mutex);
  shared->done.wait_for(lock, limit, [&] { return shared->result.has_value(); });
  return std::move(shared->result);
}

}  // namespace okapi::platform::host
