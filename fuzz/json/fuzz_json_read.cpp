// Any bytes through the reader and back out through the writer; the helpers on the same bytes.
// The writer's output of a read document, read again, must write the same text. Then the read
// containers are changed and outlive their document, for the sanitizers to watch.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "json/qorJSON.h"

namespace {

// Handles to the first container of each level along the first path of containers.
std::vector<qor::IqorJSONPtr> FirstContainers(qor::IqorJSON& aDocument) {
  std::vector<qor::IqorJSONPtr> found;
  qor::IqorJSON* document = &aDocument;
  for (int level = 0; level < 8; ++level) {
    qor::IqorObjectJSONPtr container;
    for (int i = 0; i < document->Count() && !container; ++i) {
      auto node = document->GetItem(i);
      const auto type = node->JSONType();
      if (type == qor::TqorJSONtype::qorJSONObject || type == qor::TqorJSONtype::qorJSONList) container = node;
    }
    if (!container) break;
    found.push_back(container->JSONObject());
    document = found.back().get();
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const std::string_view text(reinterpret_cast<const char*>(aData), aSize);
  auto document = std::make_shared<qor::TqorJSON>();
  document->Read(text);
  const std::string written = document->Text();

  qor::TqorJSON again;
  again.Read(written);
  if (again.Text() != written) std::abort();

  (void)qor::IsValidJSON(text);
  (void)qor::DecodeJSONString(text);
  (void)qor::EscapeJSONString(text);

  std::vector<qor::IqorJSONPtr> containers = FirstContainers(*document);
  qor::IqorObjectJSONPtr first = document->Count() ? document->GetItem(0) : nullptr;
  for (auto& container : containers) {
    if (container->Count() > 1) {
      auto moved = container->GetItem(0);
      container->SetItem(0, std::make_shared<qor::TqorObjectJSON>());
      container->SetItem(container->Count() - 1, moved);
    }
    container->AddPair("added", "a text long enough to leave the node");
  }
  document.reset();
  for (auto& container : containers) (void)container->Text();
  if (first) (void)first->Value();
  return 0;
}
