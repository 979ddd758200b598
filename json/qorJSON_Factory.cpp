// The document factory: documents created without an owner are held by a process-wide list of
// holders until they are released. The list is the only structure shared between threads.

#include <mutex>
#include <vector>

#include "json/qorJSON.h"

namespace qor {

namespace {

struct THolders {
  std::mutex FLock;
  std::vector<IqorJSONPtr> FInstances;
};

THolders& Holders() {
  static THolders holders;
  return holders;
}

}  // namespace

IqorJSONPtr CreateJSONDocument() {
  IqorJSONPtr document = std::make_shared<TqorJSON>();
  THolders& holders = Holders();
  std::lock_guard lock(holders.FLock);
  holders.FInstances.push_back(document);
  return document;
}

void ReleaseJSONDocument(const IqorJSONPtr& aHandle) {
  IqorJSONPtr released;  // dropped after the lock, so a document's destruction never runs under it
  THolders& holders = Holders();
  {
    std::lock_guard lock(holders.FLock);
    auto& list = holders.FInstances;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == aHandle) {
        released = std::move(*it);
        list.erase(it);
        break;
      }
  }
}

}  // namespace qor
