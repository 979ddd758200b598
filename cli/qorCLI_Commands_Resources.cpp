// What the service keeps: models, files and fine-tunes.

#include <memory>
#include <string>

#include "cli/qorCLI_CommandTable.h"
#include "cli/qorCLI_Printers.h"
#include "openai/qorHTTP_API_OpenAI.h"

namespace qor {

namespace {

using TRawById = std::string (TqorHTTP_API_OpenAI::*)(const std::string&);

// A command that takes one identifier. aTyped gets the client and the identifier and prints.
template <class Typed>
void AddById(TqorCLICommands& aTable, CLI::App& aParent, const char* aName, const char* aDescription,
             const char* aArgument, TRawById aRaw, Typed aTyped) {
  auto id = std::make_shared<std::string>();
  auto& c = aTable.Add(aParent.add_subcommand(aName, aDescription));
  c.App->add_option(aArgument, *id, "Identifier")->required();
  c.Run = [id, aRaw, aTyped](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, (r.Client.*aRaw)(*id));
    aTyped(r, *id);
  };
}

using TRawList = std::string (TqorHTTP_API_OpenAI::*)();

template <class Typed>
void AddList(TqorCLICommands& aTable, CLI::App& aParent, const char* aName, const char* aDescription,
             TRawList aRaw, Typed aTyped) {
  auto& c = aTable.Add(aParent.add_subcommand(aName, aDescription));
  c.Run = [aRaw, aTyped](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, (r.Client.*aRaw)());
    aTyped(r);
  };
}

void AddModels(TqorCLICommands& aTable, CLI::App& aApp) {
  AddList(aTable, aApp, "models", "List the models", &TqorHTTP_API_OpenAI::_GetModels,
          [](const TqorCLIRun& r) { Print(r.Out, *r.Client.GetModels()); });
  AddById(aTable, aApp, "model", "Show a model", "model", &TqorHTTP_API_OpenAI::_GetModel,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.GetModel(aId)); });
  AddById(aTable, aApp, "delete-model", "Delete a fine-tuned model", "model",
          &TqorHTTP_API_OpenAI::_DeleteFineTuneModel,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.DeleteFineTuneModel(aId)); });
}

void AddFiles(TqorCLICommands& aTable, CLI::App& aApp) {
  auto* files = aApp.add_subcommand("files", "Files kept by the service");
  AddList(aTable, *files, "list", "List the files", &TqorHTTP_API_OpenAI::_ListFiles,
          [](const TqorCLIRun& r) { Print(r.Out, *r.Client.ListFiles()); });

  struct TUpload {
    std::string File, Purpose = "fine-tune";
  };
  auto upload = std::make_shared<TUpload>();
  auto& c = aTable.Add(files->add_subcommand("upload", "Upload a file"));
  c.App->add_option("file", upload->File, "The file, e.g. JSON Lines for a fine-tune")
      ->required()
      ->check(CLI::ExistingFile);
  c.App->add_option("--purpose", upload->Purpose, "What the file is for")->capture_default_str();
  c.Run = [upload](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._UploadFile(upload->File, upload->Purpose));
    TqorOpenAIClass_Request_UploadFile request;
    request.SetFilename(upload->File);
    request.SetPurpose(upload->Purpose);
    Print(r.Out, *r.Client.UploadFile(request));
  };

  AddById(aTable, *files, "get", "Show a file", "file-id", &TqorHTTP_API_OpenAI::_RetrieveFile,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.RetrieveFile(aId)); });
  AddById(aTable, *files, "delete", "Delete a file", "file-id", &TqorHTTP_API_OpenAI::_DeleteFile,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.DeleteFile(aId)); });
  // The content is no JSON answer: it goes out exactly as it came, with and without --raw.
  auto contentId = std::make_shared<std::string>();
  auto& content = aTable.Add(files->add_subcommand("content", "Write a file's content to standard output"));
  content.App->add_option("file-id", *contentId, "Identifier")->required();
  content.Run = [contentId](const TqorCLIRun& r) {
    r.Out << (r.Raw ? r.Client._RetrieveFileContent(*contentId) : r.Client.RetrieveFileContent(*contentId));
  };
}

void AddFineTunes(TqorCLICommands& aTable, CLI::App& aApp) {
  auto* fineTunes = aApp.add_subcommand("fine-tunes", "Fine-tuning jobs");

  struct TCreate {
    std::string TrainingFile, Model, ValidationFile, Suffix;
    int Epochs = 0;
    const CLI::Option* EpochsOption = nullptr;
  };
  auto v = std::make_shared<TCreate>();
  auto& c = aTable.Add(fineTunes->add_subcommand("create", "Start a fine-tune"));
  c.App->add_option("training-file", v->TrainingFile, "Id of an uploaded training file")->required();
  c.Typed(c.App->add_option("-m,--model", v->Model, "Base model (the service's choice when not given)"));
  c.Typed(c.App->add_option("--validation-file", v->ValidationFile, "Id of an uploaded validation file"));
  c.Typed(c.App->add_option("--suffix", v->Suffix, "Added to the fine-tuned model's name"));
  v->EpochsOption =
      c.Typed(c.App->add_option("--n-epochs", v->Epochs, "Epochs to train for")->check(CLI::PositiveNumber));
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateFineTune(v->TrainingFile));
    TqorOpenAIClass_Request_FineTune request;
    request.SetTrainingFile(v->TrainingFile);
    request.SetModel(v->Model);
    request.SetValidationFile(v->ValidationFile);
    request.SetSuffix(v->Suffix);
    if (v->EpochsOption->count() > 0) request.SetNEpochs(v->Epochs);
    Print(r.Out, *r.Client.CreateFineTune(request));
  };

  AddList(aTable, *fineTunes, "list", "List the fine-tunes", &TqorHTTP_API_OpenAI::_ListFineTunes,
          [](const TqorCLIRun& r) { Print(r.Out, *r.Client.ListFineTunes()); });
  AddById(aTable, *fineTunes, "get", "Show a fine-tune", "fine-tune-id", &TqorHTTP_API_OpenAI::_RetrieveFineTune,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.RetrieveFineTune(aId)); });
  AddById(aTable, *fineTunes, "cancel", "Cancel a fine-tune", "fine-tune-id", &TqorHTTP_API_OpenAI::_CancelFineTune,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.CancelFineTune(aId)); });
  AddById(aTable, *fineTunes, "events", "List the events of a fine-tune", "fine-tune-id",
          &TqorHTTP_API_OpenAI::_ListFineTuneEvents,
          [](const TqorCLIRun& r, const std::string& aId) { Print(r.Out, *r.Client.ListFineTuneEvents(aId)); });
}

}  // namespace

void AddResourceCommands(TqorCLICommands& aTable, CLI::App& aApp) {
  AddModels(aTable, aApp);
  AddFiles(aTable, aApp);
  AddFineTunes(aTable, aApp);
}

}  // namespace qor
