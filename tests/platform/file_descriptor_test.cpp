/*
 * Checks that descriptor reads go on until the asked count has arrived or the data ends, and that
 * a failure looks different from an end. The fixture opens a new pipe for each test, and in two
 * tests a second thread writes while the test thread reads. A pipe's reader sees an end only after
 * the writing end is closed, so tests can close that end early.
 */
#include <picta/platform/os/file_descriptor.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  // An end is closed once: a second close could hit a descriptor another thread just opened.
  void TearDown() override {
    if (ends_[0] >= 0) close(ends_[0]);
    CloseWriteEnd();
  }
  int ReadEnd() const { return ends_[0]; }
  int WriteEnd() const { return ends_[1]; }
  void CloseWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    // Marks the end as closed, so the call from TearDown does nothing after a test's own.
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

TEST_F(Pipe, ReadGathersShortCountsUntilAllHaveArrived) {
  std::thread writer([this] {
    for (const char* piece : {"ab", "cde", "f"}) {
      // The pauses make the pieces likely to arrive in separate reads of 2, 3 and 1 bytes.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(write(WriteEnd(), piece, std::char_traits<char>::length(piece)),
                static_cast<ssize_t>(std::char_traits<char>::length(piece)));
    }
    CloseWriteEnd();
  });
  char out[8] = {};
  const picta::os::Transfer transfer = picta::os::ReadDescriptor(ReadEnd(), out, 8);
  writer.join();
  EXPECT_FALSE(transfer.Failed);
  EXPECT_EQ(transfer.Bytes, 6u) << "the writer's close ends the data";
  EXPECT_EQ(std::string(out, 6), "abcdef");
}

// The handler is a plain function pointer and can capture nothing, so its counter lives here.
std::atomic<int> g_signals{0};

TEST_F(Pipe, ReadContinuesAfterAnInterruption) {
  g_signals = 0;
  struct sigaction action {};
  action.sa_handler = [](int) { g_signals.fetch_add(1); };
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the blocked read returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  const pthread_t reader = pthread_self();
  std::thread writer([this, reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Aimed at the reading thread, since a signal sent to the process could be taken by the
    // writer.
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(WriteEnd(), "1234", 4), 4);
  });
  char out[4] = {};
  const picta::os::Transfer transfer = picta::os::ReadDescriptor(ReadEnd(), out, 4);
  writer.join();
  // Put back after the join, when no signal can still be on its way.
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(g_signals.load(), 1);
  EXPECT_FALSE(transfer.Failed);
  EXPECT_EQ(transfer.Bytes, 4u);
  EXPECT_EQ(std::string(out, 4), "1234");
}

TEST_F(Pipe, FailuresAreToldApartFromTheEnd) {
  char out[4];
  EXPECT_TRUE(picta::os::ReadDescriptor(-1, out, 4).Failed);
  EXPECT_TRUE(picta::os::WriteDescriptor(ReadEnd(), "x", 1).Failed);
  CloseWriteEnd();
  const picta::os::Transfer atEnd = picta::os::ReadDescriptor(ReadEnd(), out, 4);
  EXPECT_FALSE(atEnd.Failed);
  EXPECT_EQ(atEnd.Bytes, 0u);
}

}  // namespace
