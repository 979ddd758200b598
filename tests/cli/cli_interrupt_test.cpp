// Ctrl-C and SIGTERM stop the running request or recording through the client's Cancel: the
// process ends at once with 128 + the signal number, saying what was stopped.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "alsa/fed_microphone.h"
#include "cli_support.h"
#include "support/RawServer.h"

namespace qor::test {
namespace {

TEST(Interrupt, SignalStopsAWaitingRequest) {
  qortest::RawServer server;
  server.Hang();
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    server.Clear();
    TChild child({{"models"}, {{"OPENAI_BASE_URL", server.URL("")}, {"OPENAI_API_KEY", "k"}}});
    ASSERT_FALSE(server.WaitForRequest(0).empty());
    child.Signal(signal);
    const TResult result = child.Wait();
    EXPECT_EQ(result.Status, status) << Describe(result);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "qor-openai: Request cancelled.\n");
  }
}

// The fed device reads a FIFO that the test fills at the pace of a real microphone, so the
// recording is still running when Ctrl-C comes.
TEST(Interrupt, CtrlCStopsARecording) {
  TTempDir dir;
  const std::string fifo = dir / "microphone.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string config = dir / "asound.conf";
  WriteAll(config, FedMicrophoneConfig(fifo));
  ::signal(SIGPIPE, SIG_IGN);  // the feeder may still write once the recorder is gone

  TLaunch launch{{"translate", "--record", "60"},
                 {{"OPENAI_BASE_URL", "http://127.0.0.1:1"}, {"ALSA_CONFIG_PATH", config},
                  {"TMPDIR", dir.Path().string()}}};
  launch.TerminalStderr = true;
  TChild child(launch);

  std::atomic<bool> stop = false;
  std::thread feeder([&] {
    int fd = -1;
    while (!stop && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string tenth(100 * cBytesPerMs, '\x01');
    while (!stop) {
      if (::write(fd, tenth.data(), tenth.size()) < 0 && errno == EPIPE) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fd >= 0) ::close(fd);
  });

  const bool started = child.WaitForStderr("59 s left");
  if (started) child.Signal(SIGINT);
  const TResult result = child.Wait();
  stop = true;
  feeder.join();
  ASSERT_TRUE(started) << Describe(result);
  EXPECT_EQ(result.Status, 130) << Describe(result);
  EXPECT_EQ(result.Out, "");
  EXPECT_NE(result.Err.find("\r\x1b[Kqor-openai: Recording cancelled"), std::string::npos) << result.Err;
  EXPECT_FALSE(fs::exists(dir / "qorTranslation.wav"));
}

}  // namespace
}  // namespace qor::test
