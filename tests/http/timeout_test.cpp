// Connect and read time-outs, and cancelling a running request from another thread.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "http/qorHTTP_API.h"
#include "http/qorHTTP_Client.h"
#include "http/qorHTTP_Exceptions.h"
#include "support/RawServerSuite.h"

using namespace qor;

namespace {

// Every test here starts with a server that records requests but never answers, so a call can end
// only by its read timeout or by a cancel.
class Waiting : public qortest::RawServerSuite {
protected:
  void SetUp() override {
    RawServerSuite::SetUp();
    Server->Hang();
  }
};

// A listener that never accepts, with its queue filled, so further connects stay pending.
struct FullListener {
  int Listen = -1;
  std::vector<int> Fillers;
  std::uint16_t Port = 0;
  FullListener() {
    Listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(Listen, 0);
    socklen_t len = sizeof addr;
    ::getsockname(Listen, reinterpret_cast<sockaddr*>(&addr), &len);
    Port = ntohs(addr.sin_port);
    // The listener never accepts and has backlog 0. These four nonblocking connects occupy its
    // queue, so the client's later connect gets no reply. The filler sockets stay open until the
    // destructor closes them.
    for (int i = 0; i < 4; ++i) {
      const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      Fillers.push_back(s);
    }
  }
  ~FullListener() {
    for (int s : Fillers) ::close(s);
    ::close(Listen);
  }
};

}  // namespace

TEST_F(Waiting, DefaultsAreThirtySecondsToConnectAndTenMinutesBetweenReads) {
  TqorIdHTTP http;
  EXPECT_EQ(http.ConnectTimeout(), 30000);
  EXPECT_EQ(http.ReadTimeout(), 600000);
}

TEST_F(Waiting, ServerThatNeverAnswersTimesOut) {
  TqorIdHTTP http;
  // The same message must surface in two ways: as an exception from TqorIdHTTP, and through the
  // API client's exception callback, in which case Post returns an empty string.
  http.SetReadTimeout(200);
  try {
    http.Get(Server->URL("/slow"));
    ADD_FAILURE() << "no time-out";
  } catch (const EqorTimeoutError& e) {
    EXPECT_STREQ(e.what(), "Read timed out.");
  }

  TqorHTTPAPI_client client;
  client.SetReadTimeout(200);
  std::string seen;
  client.SetOnHTTPAPIException([&](TqorHTTPAPI_client&, std::exception& e) { seen = e.what(); });
  EXPECT_EQ(client.Post(Server->URL("/slow"), "{}", nullptr, nullptr), "");
  EXPECT_EQ(seen, "Read timed out.");
}

TEST_F(Waiting, ConnectThatIsNeverAcceptedTimesOut) {
  FullListener full;
  TqorIdHTTP http;
  // The TCP handshake never completes here, so the connect timeout, not the read timeout, decides
  // the outcome.
  http.SetConnectTimeout(200);
  try {
    http.Get("http://127.0.0.1:" + std::to_string(full.Port) + "/");
    ADD_FAILURE() << "connected";
  } catch (const EqorTimeoutError& e) {
    EXPECT_STREQ(e.what(), "Connect timed out.");
  }
}

TEST_F(Waiting, CancelFromAnotherThreadStopsTheRequest) {
  TqorIdHTTP http;  // no time-out: only the cancel can end the wait
  http.SetReadTimeout(0);
  // The canceller waits until the server has recorded the request, so the cancel lands while Get
  // is blocked reading, not before anything is sent.
  std::thread canceller([&] {
    Server->WaitForRequest();
    http.Cancel();
  });
  EXPECT_THROW(
      {
        try {
          http.Get(Server->URL("/wait"));
        } catch (const EqorCancelledError& e) {
          EXPECT_STREQ(e.what(), "Request cancelled.");
          // Rethrowing hands the exception on to EXPECT_THROW, which checks its type after the
          // message has been checked here.
          throw;
        }
      },
      EqorCancelledError);
  canceller.join();
  // The cancel ends with its request: the component serves the next one.
  Server->Play("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  EXPECT_EQ(http.Get(Server->URL("/next")), "ok");
}

TEST_F(Waiting, CancelReachesTheApiClientsRunningCall) {
  TqorHTTPAPI_client client;
  client.SetReadTimeout(0);
  std::thread canceller([&] {
    Server->WaitForRequest();
    client.Cancel();
  });
  // The cancel reaches the caller of the API client's Get as EqorCancelledError.
  EXPECT_THROW(client.Get(Server->URL("/wait"), nullptr), EqorCancelledError);
  canceller.join();
}

TEST_F(Waiting, CancelInterruptsAPendingConnect) {
  FullListener full;
  TqorIdHTTP http;
  http.SetConnectTimeout(0);
  std::thread canceller([&] {
    // The cancel fires after 100 ms while the connect to the full listener is still pending. With
    // the connect timeout at 0, nothing else ends that wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    http.Cancel();
  });
  EXPECT_THROW(http.Get("http://127.0.0.1:" + std::to_string(full.Port) + "/"), EqorCancelledError);
  canceller.join();
}
