/*
 * Reads the fine-tune answers: a job with its hyperparameters, events and three file lists, the
 * list of jobs, and the list of a job's events. Each DoRead reads scalars by name, while
 * ReadObject and ReadObjectArray build the nested objects and run their own DoRead.
 */
#include "openai/qorOpenAI_Responses_FineTunes.h"

namespace qor {

void TqorOpenAIClass_Response_FineTune_HyperParams::DoRead() {
  FBatch_size = ReadInteger("batch_size");
  FLearning_rate_multiplier = ReadDouble("learning_rate_multiplier");
  FN_epochs = ReadInteger("n_epochs");
  FPrompt_loss_weight = ReadDouble("prompt_loss_weight");
}

void TqorOpenAIClass_Response_FineTune_Event::DoRead() {
  FCreated_at = ReadInteger("created_at");
  FLevel = ReadString("level");
  FMessage = ReadString("message");
  FObject = ReadString("object");
}

// Clears the four arrays and drops the hyperparameters before the members are destroyed.
TqorOpenAIClass_Response_FineTune::~TqorOpenAIClass_Response_FineTune() {
  FEvents.Clear();
  FResult_files.Clear();
  FTraining_files.Clear();
  FValidation_files.Clear();
  FHyperparams.reset();
}

// Reads the job's members in name order, filling the events, the three file arrays and the
// hyperparameters object as they come.
void TqorOpenAIClass_Response_FineTune::DoRead() {
  FCreated_at = ReadInteger("created_at");
  ReadObjectArray("events", FEvents);
  ReadObject("hyperparams", FHyperparams);
  FId = ReadString("id");
  FModel = ReadString("model");
  FObject = ReadString("object");
  FOrganization_id = ReadString("organization_id");
  ReadObjectArray("result_files", FResult_files);
  FStatus = ReadString("status");
  ReadObjectArray("training_files", FTraining_files);
  FUpdated_at = ReadInteger("updated_at");
  ReadObjectArray("validation_files", FValidation_files);
}

// Clears the job list before destruction.
TqorOpenAIClass_Response_FineTunes::~TqorOpenAIClass_Response_FineTunes() { FData.Clear(); }

void TqorOpenAIClass_Response_FineTunes::DoRead() {
  ReadObjectArray("data", FData);
  FObject = ReadString("object");
}

// Clears the event items before destruction.
TqorOpenAIClass_Response_FineTune_Events::~TqorOpenAIClass_Response_FineTune_Events() { FData.Clear(); }

void TqorOpenAIClass_Response_FineTune_Events::DoRead() {
  ReadObjectArray("data", FData);
  FObject = ReadString("object");
}

}  // namespace qor
