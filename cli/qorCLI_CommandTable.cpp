/*
 * Fills the command table and, after parsing, finds the command that was given. The constructor
 * hands the app to the text, media and resource adders, which create entries with Add and then
 * fill in their options, Check and Run. Chosen goes through the entries in the order they were
 * added and returns the first whose subcommand was parsed. Before returning it, Chosen refuses
 * typed-only options under --raw and runs the entry's Check. If no entry was parsed, it throws a
 * usage error that lists the commands that could come next. The file also holds the model option
 * and the temperature check that several commands share.
 */
#include "cli/qorCLI_CommandTable.h"

#include <charconv>

#include "cli/qorCLI_Session.h"

namespace qor {

namespace {

// Names the commands that could follow the last command given (the program's, or a group's).
std::string MissingCommand(const CLI::App& aApp) {
  const CLI::App* level = &aApp;
  // Goes down through the parsed subcommands to the deepest one, so a group given without one of
  // its commands names that group's commands.
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const CLI::App* sub : level->get_subcommands({}))
      if (sub->parsed()) {
        level = sub;
        deeper = true;
        break;
      }
  }
  std::string names;
  for (const CLI::App* sub : level->get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
  // At the top level the message reads "a command is needed: " followed by the names joined with
  // ", ".
  return (level == &aApp ? std::string("a command is needed: ") : level->get_name() + " needs a command: ") + names;
}

}  // namespace

TqorCLICommands::TqorCLICommands(CLI::App& aApp) : FApp(&aApp) {
  AddTextCommands(*this, aApp);
  AddMediaCommands(*this, aApp);
  AddResourceCommands(*this, aApp);
}

TqorCLICommand& TqorCLICommands::Add(CLI::App* aApp) {
  // A deque keeps earlier elements in place when new ones are added, so the references handed out
  // stay valid.
  auto& command = FCommands.emplace_back();
  command.App = aApp;
  return command;
}

const TqorCLICommand& TqorCLICommands::Chosen(bool aRaw) const {
  for (const auto& command : FCommands) {
    // Only one parsed entry is expected; the first one found in table order is used.
    if (!command.App->parsed()) continue;
    if (aRaw)
      for (const CLI::Option* option : command.TypedOnly)
        if (option->count() > 0)
          throw EqorCLIUsage(option->get_name() + " cannot be used with --raw: the raw operation does not send it");
    if (command.Check) command.Check();
    return command;
  }
  throw EqorCLIUsage(MissingCommand(*FApp));
}

CLI::Option* AddModelOption(CLI::App& aCommand, std::string& aValue, const std::string& aDefault) {
  // The value is set before the option is added, so capture_default_str shows it as the default in
  // the help.
  aValue = aDefault;
  return aCommand.add_option("-m,--model", aValue, "Model id")->capture_default_str();
}

const CLI::Validator& TemperatureCheck() {
  static const CLI::Validator check(
      [](std::string& aText) -> std::string {
        double value = 0;
        // from_chars must consume the whole text, so "1.5x" is refused. NaN fails both comparisons
        // and is refused too. "0" is refused and "2" is accepted.
        const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
        if (error != std::errc() || end != aText.data() + aText.size() || !(value > 0.0 && value <= 2.0))
          return "temperature must be above 0 and at most 2: " + aText;
        // An empty string tells CLI11 the value is valid.
        return {};
      },
      "(0,2]");
  return check;
}

}  // namespace qor
