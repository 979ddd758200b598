/*
 * Manages the raw chunks behind a node store. Each chunk is one allocation laid out as header,
 * nodes, documents, list slots, then characters. The counts in its header say how many objects are
 * constructed, and the destructor destroys only those. NewNode fills chunks of growing size one
 * node at a time. ReserveRead makes one chunk sized for a whole read, whose counts stay zero until
 * Adopt.
 */
#include "json/qorJSON_NodeStore.h"

#include <new>
#include <type_traits>

namespace qor::jsondetail {

static_assert(std::is_nothrow_default_constructible_v<TqorObjectJSON>);
static_assert(std::is_nothrow_default_constructible_v<TqorJSON>);

TqorNodeStore::~TqorNodeStore() {
  // Documents first: a document may look at its nodes' flags as it goes; nodes never look at
  // their documents. Within each, newest first and from the last down.
  for (TChunk* chunk = FChunks; chunk; chunk = chunk->FNext)
    for (std::size_t i = chunk->FDocumentCount; i > 0; --i) std::destroy_at(chunk->Documents() + i - 1);
  // A second walk destroys the nodes and frees each chunk only after every chunk's documents are
  // gone.
  TChunk* chunk = FChunks;
  while (chunk) {
    TChunk* next = chunk->FNext;
    for (std::size_t i = chunk->FNodeCount; i > 0; --i) std::destroy_at(chunk->Nodes() + i - 1);
    ::operator delete(chunk);
    chunk = next;
  }
}

TqorNodeStore::TChunk* TqorNodeStore::NewChunk(std::size_t aNodes, std::size_t aDocuments, std::size_t aSlots,
                                                std::size_t aChars) {
  // The parts are packed without padding; the static_asserts in the header keep each part's start
  // aligned for the next type.
  const std::size_t bytes = sizeof(TChunk) + aNodes * sizeof(TqorObjectJSON) + aDocuments * sizeof(TqorJSON) +
                            aSlots * sizeof(TqorObjectJSON*) + aChars;
  void* memory = ::operator new(bytes);
  auto* chunk = new (memory) TChunk{FChunks, 0, aNodes, 0, aDocuments, aSlots};
  FChunks = chunk;
  return chunk;
}

TqorObjectJSON* TqorNodeStore::NewNode() {
  if (!FNodeRoom || FNodeRoom->FNodeCount == FNodeRoom->FNodeCapacity) {
    FNodeRoom = NewChunk(FNextNodeChunk, 0, 0, 0);
    // Node chunks grow 4, 8, 16 and so on up to 256 slots, then stay at 256.
    if (FNextNodeChunk < 256) FNextNodeChunk *= 2;
  }
  TqorObjectJSON* node = std::construct_at(FNodeRoom->Nodes() + FNodeRoom->FNodeCount);
  node->FStore = this;
  ++FNodeRoom->FNodeCount;
  return node;
}

TqorNodeStore::TReadBlock TqorNodeStore::ReserveRead(std::size_t aNodes, std::size_t aDocuments,
                                                     std::size_t aChars) {
  // A read chunk is never FNodeRoom, so NewNode never puts nodes into it.
  TChunk* chunk = NewChunk(aNodes, aDocuments, aNodes, aChars);
  FPendingRead = chunk;
  return {chunk->Nodes(), chunk->Documents(), chunk->Slots(), chunk->Chars()};
}

void TqorNodeStore::Adopt() noexcept {
  // Before this call both counts are zero, so a store destroyed mid-read destroys none of the
  // objects in the read chunk.
  FPendingRead->FNodeCount = FPendingRead->FNodeCapacity;
  FPendingRead->FDocumentCount = FPendingRead->FDocumentCapacity;
  FPendingRead = nullptr;
}

}  // namespace qor::jsondetail
