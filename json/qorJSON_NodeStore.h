#pragma once
// Where nodes live: chunks of node slots, documents and characters that are freed together when
// the last handle to anything in them is gone. One read fills one chunk of exactly the right size
// with every node, child document, node list and long text of the document; nodes added later
// go to further chunks. A node that leaves its document's list stays here until the store goes,
// as documented for replaced nodes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "json/qorJSON.h"

namespace qor::jsondetail {

class TqorNodeStore : public std::enable_shared_from_this<TqorNodeStore> {
public:
  TqorNodeStore() = default;
  ~TqorNodeStore();
  TqorNodeStore(const TqorNodeStore&) = delete;
  TqorNodeStore& operator=(const TqorNodeStore&) = delete;

  // A new, default node; it lives as long as the store.
  TqorObjectJSON* NewNode();

  // Raw room for what one read makes. The caller constructs every node and document in it
  // before anything can throw, then calls Adopt so the store destroys them with itself.
  struct TReadBlock {
    TqorObjectJSON* FNodes;
    TqorJSON* FDocuments;
    TqorObjectJSON** FSlots;  // one list slot per node
    char* FChars;
  };
  TReadBlock ReserveRead(std::size_t aNodes, std::size_t aDocuments, std::size_t aChars);
  void Adopt() noexcept;

private:
  struct TChunk {
    TChunk* FNext;
    std::size_t FNodeCount;
    std::size_t FNodeCapacity;
    std::size_t FDocumentCount;
    std::size_t FDocumentCapacity;
    std::size_t FSlotCapacity;
    TqorObjectJSON* Nodes() { return reinterpret_cast<TqorObjectJSON*>(this + 1); }
    TqorJSON* Documents() { return reinterpret_cast<TqorJSON*>(Nodes() + FNodeCapacity); }
    TqorObjectJSON** Slots() { return reinterpret_cast<TqorObjectJSON**>(Documents() + FDocumentCapacity); }
    char* Chars() { return reinterpret_cast<char*>(Slots() + FSlotCapacity); }
  };
  static_assert(sizeof(TChunk) % alignof(TqorObjectJSON) == 0);
  static_assert(sizeof(TqorObjectJSON) % alignof(TqorJSON) == 0);
  static_assert(sizeof(TqorJSON) % alignof(TqorObjectJSON*) == 0);

  TChunk* NewChunk(std::size_t aNodes, std::size_t aDocuments, std::size_t aSlots, std::size_t aChars);

  TChunk* FChunks = nullptr;    // newest first
  TChunk* FNodeRoom = nullptr;  // where the next NewNode goes
  TChunk* FPendingRead = nullptr;
  std::size_t FNextNodeChunk = 4;
};

}  // namespace qor::jsondetail
