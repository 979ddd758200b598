// Text commands: completion, chat, edit, embeddings, moderation.

#include <memory>
#include <string>

#include "cli/qorCLI_CommandTable.h"
#include "cli/qorCLI_Printers.h"
#include "openai/qorHTTP_API_OpenAI.h"

namespace qor {

namespace {

// Options shared by completion and chat.
struct TSampling {
  int MaxTokens = 0;
  int N = 0;
  double Temperature = 0;
  const CLI::Option* MaxTokensOption = nullptr;
  const CLI::Option* NOption = nullptr;
  const CLI::Option* TemperatureOption = nullptr;

  void Add(TqorCLICommand& aCommand, bool aMaxTokens) {
    if (aMaxTokens)
      MaxTokensOption = aCommand.Typed(aCommand.App->add_option("--max-tokens", MaxTokens, "Most tokens to generate")
                                           ->check(CLI::PositiveNumber));
    NOption = aCommand.Typed(aCommand.App->add_option("-n,--n", N, "Number of answers")->check(CLI::PositiveNumber));
    TemperatureOption = aCommand.Typed(
        aCommand.App->add_option("-t,--temperature", Temperature, "Sampling temperature")->check(TemperatureCheck()));
  }

  // Only what was given: the request's own defaults stay for the rest.
  template <class Request>
  void Apply(Request& aRequest) const {
    if constexpr (requires { aRequest.SetMaxTokens(1); })
      if (MaxTokensOption && MaxTokensOption->count() > 0) aRequest.SetMaxTokens(MaxTokens);
    if (NOption->count() > 0) aRequest.SetN(N);
    if (TemperatureOption->count() > 0) aRequest.SetTemperature(Temperature);
  }
};

void AddCompletion(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Model, Prompt;
    TSampling Sampling;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("completion", "Complete a prompt"));
  c.App->add_option("prompt", v->Prompt, "The prompt")->required();
  AddModelOption(*c.App, v->Model, "gpt-3.5-turbo-instruct");
  v->Sampling.Add(c, true);
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateCompletion(v->Model, v->Prompt));
    TqorOpenAIClass_Request_Completion request;
    request.SetModel(v->Model);
    request.SetPrompt(v->Prompt);
    v->Sampling.Apply(request);
    Print(r.Out, *r.Client.CreateCompletion(request));
  };
}

void AddChat(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Model, Message, Role = "user", System;
    TSampling Sampling;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("chat", "Answer a chat message"));
  c.App->add_option("message", v->Message, "The message")->required();
  AddModelOption(*c.App, v->Model, "gpt-3.5-turbo");
  c.App->add_option("-r,--role", v->Role, "Role of the message's author")->capture_default_str();
  c.Typed(c.App->add_option("-s,--system", v->System, "A system message sent before the message"));
  v->Sampling.Add(c, true);
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateChatCompletion(v->Model, v->Message, v->Role));
    TqorOpenAIClass_Request_ChatCompletion request;
    request.SetModel(v->Model);
    const auto addMessage = [&](const std::string& aRole, const std::string& aContent) {
      auto* message = request.Messages().Add(std::make_unique<TqorOpenAIClass_Request_Completion_Message>());
      message->SetRole(aRole);
      message->SetContent(aContent);
    };
    if (!v->System.empty()) addMessage("system", v->System);
    addMessage(v->Role, v->Message);
    v->Sampling.Apply(request);
    Print(r.Out, *r.Client.CreateChatCompletion(request));
  };
}

void AddEdit(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Model, Instruction, Input;
    TSampling Sampling;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("edit", "Edit a text as instructed"));
  c.App->add_option("instruction", v->Instruction, "How to edit the input")->required();
  c.App->add_option("input", v->Input, "The text to edit; without it, a text is written from nothing");
  AddModelOption(*c.App, v->Model, "text-davinci-edit-001");
  v->Sampling.Add(c, false);
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateEdit(v->Model, v->Instruction, v->Input));
    TqorOpenAIClass_Request_Edit request;
    request.SetModel(v->Model);
    request.SetInstruction(v->Instruction);
    request.SetInput(v->Input);
    v->Sampling.Apply(request);
    Print(r.Out, *r.Client.CreateEdit(request));
  };
}

void AddEmbeddings(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Model, Input;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("embeddings", "Vector of a text (or of each text of a JSON array)"));
  c.App->add_option("input", v->Input, "The text")->required();
  AddModelOption(*c.App, v->Model, "text-embedding-ada-002");
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateEmbeddings(v->Model, v->Input));
    TqorOpenAIClass_Request_Embeddings request;
    request.SetModel(v->Model);
    request.SetInput(v->Input);
    Print(r.Out, *r.Client.CreateEmbeddings(request));
  };
}

void AddModeration(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Model, Input;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("moderation", "Whether a text breaks the usage policies"));
  c.App->add_option("input", v->Input, "The text")->required();
  c.Typed(c.App->add_option("-m,--model", v->Model, "Model id (the service's choice when not given)"));
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateModeration(v->Input));
    TqorOpenAIClass_Request_Moderation request;
    request.SetModel(v->Model);
    request.SetInput(v->Input);
    Print(r.Out, *r.Client.CreateModeration(request));
  };
}

}  // namespace

void AddTextCommands(TqorCLICommands& aTable, CLI::App& aApp) {
  AddCompletion(aTable, aApp);
  AddChat(aTable, aApp);
  AddEdit(aTable, aApp);
  AddEmbeddings(aTable, aApp);
  AddModeration(aTable, aApp);
}

}  // namespace qor
