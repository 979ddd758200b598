#pragma once
// The command table: each subcommand of qor-openai with its arguments and options and the work
// it does, typed by default and through the raw operation with --raw. The subcommands are added
// by area in the qorCLI_Commands_*.cpp files: text, media, and what the service keeps (models,
// files, fine-tunes).

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace qor {

class TqorHTTP_API_OpenAI;

// What a command runs against.
struct TqorCLIRun {
  TqorHTTP_API_OpenAI& Client;
  bool Raw;
  std::ostream& Out;
};

struct TqorCLICommand {
  CLI::App* App = nullptr;
  // Options that only the typed operation can send; refused with --raw rather than dropped.
  std::vector<const CLI::Option*> TypedOnly;
  // Checks across options that CLI11 cannot express; raises EqorCLIUsage.
  std::function<void()> Check;
  std::function<void(const TqorCLIRun&)> Run;

  CLI::Option* Typed(CLI::Option* aOption) {
    TypedOnly.push_back(aOption);
    return aOption;
  }
};

class TqorCLICommands {
public:
  // Adds every subcommand to aApp.
  explicit TqorCLICommands(CLI::App& aApp);
  TqorCLICommands(const TqorCLICommands&) = delete;
  TqorCLICommands& operator=(const TqorCLICommands&) = delete;

  TqorCLICommand& Add(CLI::App* aApp);

  // The command given on the command line once it passed the checks that CLI11 leaves to us;
  // EqorCLIUsage otherwise.
  const TqorCLICommand& Chosen(bool aRaw) const;

private:
  CLI::App* FApp;
  std::deque<TqorCLICommand> FCommands;  // stable addresses: CLI11 callbacks keep none, lambdas do
};

void AddTextCommands(TqorCLICommands& aTable, CLI::App& aApp);
void AddMediaCommands(TqorCLICommands& aTable, CLI::App& aApp);
void AddResourceCommands(TqorCLICommands& aTable, CLI::App& aApp);

// Shared option makers.
CLI::Option* AddModelOption(CLI::App& aCommand, std::string& aValue, const std::string& aDefault);
// Sampling temperature of the text requests: above 0 (a zero is never sent) and at most 2.
const CLI::Validator& TemperatureCheck();

}  // namespace qor
