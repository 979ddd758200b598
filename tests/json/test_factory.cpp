// The document factory and its locked holder list.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "json/qorJSON.h"

using namespace qor;

namespace {

// CreateJSONDocument also puts the document on a holder list. After every user handle is reset,
// the weak pointer still locks it. ReleaseJSONDocument only drops the list's reference, so the
// document ends with the last user handle.
TEST(Factory, HolderKeepsTheDocumentUntilReleased) {
  std::weak_ptr<IqorJSON> watch;
  IqorJSONPtr handle = CreateJSONDocument();
  watch = handle;
  handle->AddPair("a", 1);
  IqorJSONPtr again = handle;
  handle.reset();
  again.reset();
  ASSERT_FALSE(watch.expired()) << "the holder list keeps it";
  IqorJSONPtr document = watch.lock();
  EXPECT_EQ(document->Text(), R"({"a":1})");
  ReleaseJSONDocument(document);
  EXPECT_EQ(document->Text(), R"({"a":1})") << "a held handle keeps it after release";
  document.reset();
  EXPECT_TRUE(watch.expired());
}

// Releasing a document the list never held, or nullptr, leaves the document and its handles
// unaffected.
TEST(Factory, ReleasingADocumentItDoesNotHoldLeavesItToItsHandles) {
  auto document = std::make_shared<TqorJSON>();
  document->AddPair("a", 1);
  ReleaseJSONDocument(document);
  ReleaseJSONDocument(nullptr);
  EXPECT_EQ(document->Text(), R"({"a":1})");
}

// Eight threads each create and release 200 documents at once. Each slot t * 200 + i is written by
// one thread only, so the vector needs no lock. After the joins, every document has expired, so
// each release dropped its list entry.
TEST(Factory, CreateAndReleaseFromManyThreads) {
  std::vector<std::weak_ptr<IqorJSON>> watches(8 * 200);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &watches] {
      for (int i = 0; i < 200; ++i) {
        IqorJSONPtr document = CreateJSONDocument();
        document->AddPair("t", t);
        watches[static_cast<std::size_t>(t * 200 + i)] = document;
        ReleaseJSONDocument(document);
      }
    });
  for (auto& thread : threads) thread.join();
  for (const auto& watch : watches) EXPECT_TRUE(watch.expired());
}

}  // namespace
