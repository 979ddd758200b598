#pragma once
// A test suite whose every test gets a raw loopback server of its own, so a request of an earlier
// test that is still arriving cannot be taken for one of this test's.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/RawServer.h"

namespace qortest {

class RawServerSuite : public ::testing::Test {
protected:
  void SetUp() override {
    FServer = std::make_unique<RawServer>();
    Server = FServer.get();
  }
  void TearDown() override {
    Server = nullptr;
    FServer.reset();
  }
  std::string Host() const { return "Host: 127.0.0.1:" + std::to_string(Server->Port()) + "\r\n"; }

  RawServer* Server = nullptr;

private:
  std::unique_ptr<RawServer> FServer;
};

}  // namespace qortest
