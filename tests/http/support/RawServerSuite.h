#pragma once
// A test suite that shares one raw loopback server; every test starts with no recorded requests.

#include <gtest/gtest.h>

#include <string>

#include "support/RawServer.h"

namespace qortest {

class RawServerSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Server = new RawServer(); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override { Server->Clear(); }
  std::string Host() const { return "Host: 127.0.0.1:" + std::to_string(Server->Port()) + "\r\n"; }

  static inline RawServer* Server = nullptr;
};

}  // namespace qortest
