#pragma once
// Where a document makes its nodes: chunks of node slots and characters that are freed together
// when the last handle to any of them is gone. A parsed container gets one chunk of exactly its
// size, so reading a document costs a few allocations per container instead of one per node.
// A node that leaves its document's list stays here until the store goes, as documented for
// replaced nodes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/qorJSON.h"

namespace qor::jsondetail {

class TqorNodeStore {
public:
  TqorNodeStore() = default;
  ~TqorNodeStore();
  TqorNodeStore(const TqorNodeStore&) = delete;
  TqorNodeStore& operator=(const TqorNodeStore&) = delete;

  // Room for that many more nodes and characters, in one allocation.
  void Reserve(std::size_t aNodes, std::size_t aChars);
  // A new, default node; it lives as long as the store.
  TqorObjectJSON* NewNode();
  // A copy of the text that lives as long as the store.
  std::string_view CopyText(std::string_view aText);

private:
  struct TChunk {
    TChunk* FNext;
    std::size_t FNodeCount;
    std::size_t FNodeCapacity;
    std::size_t FCharCount;
    std::size_t FCharCapacity;
    TqorObjectJSON* Nodes() { return reinterpret_cast<TqorObjectJSON*>(this + 1); }
    char* Chars() { return reinterpret_cast<char*>(Nodes() + FNodeCapacity); }
  };
  static_assert(sizeof(TChunk) % alignof(TqorObjectJSON) == 0);

  TChunk* FChunks = nullptr;    // newest first
  TChunk* FNodeRoom = nullptr;  // where the next node goes
  TChunk* FCharRoom = nullptr;  // where the next text goes
  std::size_t FNextNodeChunk = 4;
};

}  // namespace qor::jsondetail
