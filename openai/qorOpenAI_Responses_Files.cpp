/*
 * Reads the file answers: a single file's metadata, the result of a deletion, and a list whose
 * "data" items are each read as a file.
 */
#include "openai/qorOpenAI_Responses_Files.h"

namespace qor {

void TqorOpenAIClass_Response_File::DoRead() {
  FBytes = ReadInteger("bytes");
  FCreated_at = ReadInteger("created_at");
  FFilename = ReadString("filename");
  FId = ReadString("id");
  FObject = ReadString("object");
  FPurpose = ReadString("purpose");
}

void TqorOpenAIClass_Response_Delete::DoRead() {
  FId = ReadString("id");
  FObject = ReadString("object");
  FDeleted = ReadBoolean("deleted");
}

// Clears the file list before the members are destroyed.
TqorOpenAIClass_Response_Files::~TqorOpenAIClass_Response_Files() { FData.Clear(); }

void TqorOpenAIClass_Response_Files::DoRead() {
  ReadObjectArray("data", FData);
  FObject = ReadString("object");
}

}  // namespace qor
