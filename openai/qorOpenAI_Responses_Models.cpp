/*
 * Fills the model answers. A permission entry reads its eleven members, six allow flags among
 * them. A model reads its texts, its creation time and its permission array, and the list reads
 * its model array and object text. Both destructors clear their arrays before the members
 * themselves are destroyed.
 */
#include "openai/qorOpenAI_Responses_Models.h"

namespace qor {

void TqorOpenAIClass_Response_Model_Permission::DoRead() {
  FAllow_Create_Engine = ReadBoolean("allow_create_engine");
  FAllow_Fine_Tuning = ReadBoolean("allow_fine_tuning");
  FAllow_Logprobs = ReadBoolean("allow_logprobs");
  FAllow_Sampling = ReadBoolean("allow_sampling");
  FAllow_Search_Indices = ReadBoolean("allow_search_indices");
  FAllow_View = ReadBoolean("allow_view");
  FCreated = ReadInteger("created");
  FId = ReadString("id");
  FIs_Blocking = ReadBoolean("is_blocking");
  FObject = ReadString("object");
  FOrganization = ReadString("organization");
}

TqorOpenAIClass_Response_Model_Data::~TqorOpenAIClass_Response_Model_Data() { FPermission.Clear(); }

void TqorOpenAIClass_Response_Model_Data::DoRead() {
  FCreated = ReadInteger("created");
  FId = ReadString("id");
  FObject = ReadString("object");
  FOwned_By = ReadString("owned_by");
  ReadObjectArray("permission", FPermission);
  FRoot = ReadString("root");
}

TqorOpenAIClass_Response_Models::~TqorOpenAIClass_Response_Models() { FData.Clear(); }

void TqorOpenAIClass_Response_Models::DoRead() {
  ReadObjectArray("data", FData);
  FObject = ReadString("object");
}

}  // namespace qor
