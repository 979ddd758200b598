#include "json/qorJSON_NodeStore.h"

#include <cstring>
#include <memory>
#include <new>

namespace qor::jsondetail {

TqorNodeStore::~TqorNodeStore() {
  // Newest chunk first and each from its last node down: nodes go in reverse order of making.
  TChunk* chunk = FChunks;
  while (chunk) {
    TChunk* next = chunk->FNext;
    TqorObjectJSON* nodes = chunk->Nodes();
    for (std::size_t i = chunk->FNodeCount; i > 0; --i) std::destroy_at(nodes + i - 1);
    ::operator delete(chunk);
    chunk = next;
  }
}

void TqorNodeStore::Reserve(std::size_t aNodes, std::size_t aChars) {
  if (aNodes == 0 && aChars == 0) return;
  void* memory = ::operator new(sizeof(TChunk) + aNodes * sizeof(TqorObjectJSON) + aChars);
  auto* chunk = new (memory) TChunk{FChunks, 0, aNodes, 0, aChars};
  FChunks = chunk;
  if (aNodes) FNodeRoom = chunk;
  if (aChars) FCharRoom = chunk;
}

TqorObjectJSON* TqorNodeStore::NewNode() {
  if (!FNodeRoom || FNodeRoom->FNodeCount == FNodeRoom->FNodeCapacity) {
    Reserve(FNextNodeChunk, 0);
    if (FNextNodeChunk < 256) FNextNodeChunk *= 2;
  }
  TqorObjectJSON* node = std::construct_at(FNodeRoom->Nodes() + FNodeRoom->FNodeCount);
  ++FNodeRoom->FNodeCount;
  return node;
}

std::string_view TqorNodeStore::CopyText(std::string_view aText) {
  if (!FCharRoom || FCharRoom->FCharCapacity - FCharRoom->FCharCount < aText.size())
    Reserve(0, aText.size() < 1024 ? 1024 : aText.size());
  char* target = FCharRoom->Chars() + FCharRoom->FCharCount;
  if (!aText.empty()) std::memcpy(target, aText.data(), aText.size());
  FCharRoom->FCharCount += aText.size();
  return {target, aText.size()};
}

}  // namespace qor::jsondetail
