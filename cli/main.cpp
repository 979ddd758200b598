// qor-openai: every operation of the OpenAI client from the shell.

#include <unistd.h>

#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

#include "cli/qorCLI_CommandTable.h"
#include "cli/qorCLI_Session.h"
#include "openai/qorHTTP_API_OpenAI.h"

namespace {

// Shown after the command list in --help, and describes the exit codes used below.
constexpr const char* cFooter =
    "Without --raw each command prints what it was asked for: the text, the model ids, one line per\n"
    "item of a list with tab-separated fields.\n"
    "Exit status: 0 done, 1 the service or the connection failed (the reason on standard error),\n"
    "2 wrong usage, 128 + the signal number when interrupted (130 for Ctrl-C).";

int UsageError(const std::string& aMessage) {
  std::cerr << "qor-openai: " << aMessage << "\nRun with --help for more information.\n";
  // Status 2 means wrong usage, as the footer says.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qor;
  TqorCLIInterrupts::Block();

  CLI::App app("Talks to the OpenAI API: one command per operation.", "qor-openai");
  app.fallthrough();  // the global options may also follow the command
  app.set_version_flag("--version", QOR_CLI_VERSION);

  TqorCLIGlobals globals;
  app.add_option("--api-key", globals.ApiKey, "API key; the environment keeps it out of the process list")
      ->envname("OPENAI_API_KEY");
  app.add_option("--organization", globals.Organization, "Organization the requests are counted for")
      ->envname("OPENAI_ORG_ID");
  app.add_option("--base-url", globals.BaseURL, "Base of every request URL [https://api.openai.com/v1]")
      ->envname("OPENAI_BASE_URL");
  app.add_option("--log", globals.LogFile, "Write the protocol log to FILE (the key masked)")->type_name("FILE");
  app.add_flag("--raw", globals.Raw, "Print the answer's JSON body as received");

  TqorCLICommands commands(app);
  app.footer(cFooter);  // after the commands, which would inherit it
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help, version or the parse error. It returns 0 for --help and --version, and
    // every other parse failure becomes status 2.
    return app.exit(e) == 0 ? 0 : 2;
  }

  const TqorCLICommand* command = nullptr;
  try {
    // Throws EqorCLIUsage when no command was given, when a typed-only option was used with --raw,
    // or when the command's own Check fails.
    command = &commands.Chosen(globals.Raw);
  } catch (const EqorCLIUsage& e) {
    return UsageError(e.what());
  }

  std::optional<TqorCLICountdown> countdown;
  TqorHTTP_API_OpenAI client;
  ConfigureClient(client, globals);
  // The countdown is shown only when standard error is a terminal, so redirected output carries no
  // progress text.
  if (::isatty(STDERR_FILENO)) {
    countdown.emplace(STDERR_FILENO);
    // The callback uses countdown, which was engaged on the line before.
    client.SetOnRecordProgress([&countdown](std::uint32_t aDone, std::uint32_t aLeft) { countdown->Show(aDone, aLeft); });
  }
  // A signal during the run calls Cancel on the client.
  TqorCLIInterrupts interrupts([&client] { client.Cancel(); });

  try {
    command->Run(TqorCLIRun{client, globals.Raw, std::cout});
    std::cout.flush();
  } catch (const std::exception& e) {
    // The countdown line is cleared first, so the error message does not land on top of it.
    if (countdown) countdown->Clear();
    std::cout.flush();
    std::cerr << "qor-openai: " << e.what() << '\n';
    // A failure after a signal reports 128 plus the signal number, so SIGINT, signal 2, gives 130.
    return interrupts.Signal() ? 128 + interrupts.Signal() : 1;
  }
  if (interrupts.Signal()) return 128 + interrupts.Signal();
  // A failed standard output, such as a closed pipe, is reported as status 1 even when the command
  // itself succeeded.
  if (!std::cout) {
    std::cerr << "qor-openai: cannot write to standard output\n";
    return 1;
  }
  return 0;
}
