/*
 * Declares one file's metadata, the deletion answer and the file list, each filled by its DoRead
 * override. The list owns an array of file objects read from its "data" member, and every scalar
 * is replaced on each read.
 */
#pragma once
// Answers of the file endpoints: one file, the file list, and the answer to a deletion.

#include <cstdint>
#include <string>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// Metadata of one uploaded file, filled by DoRead from its size, creation time, name, id, object
// and purpose members.
class TqorOpenAIClass_Response_File : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_File() = default;

  std::int32_t Bytes() const { return FBytes; }
  void SetBytes(std::int32_t aValue) { FBytes = aValue; }
  std::int32_t CreatedAt() const { return FCreated_at; }
  void SetCreatedAt(std::int32_t aValue) { FCreated_at = aValue; }
  const std::string& Filename() const { return FFilename; }
  void SetFilename(std::string aValue) { FFilename = std::move(aValue); }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  const std::string& Purpose() const { return FPurpose; }
  void SetPurpose(std::string aValue) { FPurpose = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::int32_t FBytes = 0;
  std::int32_t FCreated_at = 0;
  std::string FFilename;
  std::string FId;
  std::string FObject;
  std::string FPurpose;
};

using TqorOpenAIArray_Response_File = TqorOpenAIArray<TqorOpenAIClass_Response_File>;

// The answer to deleting a file or a fine-tuned model.
class TqorOpenAIClass_Response_Delete : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Delete() = default;

  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  // Holds the "deleted" member as read, and false on an object that has not been read.
  bool Deleted() const { return FDeleted; }
  void SetDeleted(bool aValue) { FDeleted = aValue; }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::string FObject;
  bool FDeleted = false;
  std::string FId;
};

// The file list; it owns the file objects in Data, and its destructor clears them.
class TqorOpenAIClass_Response_Files : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Files() = default;
  ~TqorOpenAIClass_Response_Files() override;

  TqorOpenAIArray_Response_File& Data() { return FData; }
  const TqorOpenAIArray_Response_File& Data() const { return FData; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_File FData;
  std::string FObject;
};

}  // namespace qor
