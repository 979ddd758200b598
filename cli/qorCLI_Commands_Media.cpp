// Media commands: image generation, edit and variation; transcription and translation of an
// audio file or of a recording from the microphone.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/qorCLI_CommandTable.h"
#include "cli/qorCLI_Printers.h"
#include "cli/qorCLI_Session.h"
#include "openai/qorHTTP_API_OpenAI.h"

namespace qor {

namespace {

// Options shared by the three image commands.
struct TImageOptions {
  // N is sent only when -n was given, which Apply checks through NOption's count.
  int N = 0;
  std::string Size, ResponseFormat;
  const CLI::Option* NOption = nullptr;

  void Add(TqorCLICommand& aCommand) {
    // All three options are typed-only. -n must be a positive number.
    NOption = aCommand.Typed(aCommand.App->add_option("-n,--n", N, "Number of images")->check(CLI::PositiveNumber));
    aCommand.Typed(aCommand.App->add_option("--size", Size, "Width x height, e.g. 512x512"));
    aCommand.Typed(aCommand.App->add_option("--response-format", ResponseFormat, "url or b64_json"));
  }

  void Apply(TqorOpenAIClass_Request_Image_Base& aRequest) const {
    // Empty strings mean the option was not given, and the request keeps its own value.
    if (NOption->count() > 0) aRequest.SetN(N);
    if (!Size.empty()) aRequest.SetSize(Size);
    if (!ResponseFormat.empty()) aRequest.SetResponseFormat(ResponseFormat);
  }
};

void AddImage(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Prompt;
    TImageOptions Image;
  };
  // Shared ownership because CLI11 writes into these fields by reference, and the Run lambda keeps
  // a copy of v, so the values outlive this function.
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("image", "Create images from a description"));
  c.App->add_option("prompt", v->Prompt, "What the image shows")->required();
  v->Image.Add(c);
  c.Run = [v](const TqorCLIRun& r) {
    // The raw call sends only the prompt; Chosen has already refused any typed-only options.
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateImage(v->Prompt));
    TqorOpenAIClass_Request_Image request;
    request.SetPrompt(v->Prompt);
    v->Image.Apply(request);
    Print(r.Out, *r.Client.CreateImage(request));
  };
}

void AddImageEdit(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Image, Prompt, Mask;
    TImageOptions Options;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("image-edit", "Edit an image as described"));
  // ExistingFile rejects a missing path while the command line is parsed, before any request is
  // made.
  c.App->add_option("image", v->Image, "PNG image to edit")->required()->check(CLI::ExistingFile);
  c.App->add_option("prompt", v->Prompt, "What the edited image shows")->required();
  c.Typed(c.App->add_option("--mask", v->Mask, "PNG whose transparent areas mark where to edit")
              ->check(CLI::ExistingFile));
  v->Options.Add(c);
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateImageEdit(v->Image, v->Prompt));
    TqorOpenAIClass_Request_Image_Edit request;
    request.SetImage(v->Image);
    request.SetPrompt(v->Prompt);
    request.SetMask(v->Mask);
    v->Options.Apply(request);
    Print(r.Out, *r.Client.CreateImageEdit(request));
  };
}

void AddImageVariation(TqorCLICommands& aTable, CLI::App& aApp) {
  struct TValues {
    std::string Image;
    TImageOptions Options;
  };
  auto v = std::make_shared<TValues>();
  auto& c = aTable.Add(aApp.add_subcommand("image-variation", "Create variations of an image"));
  c.App->add_option("image", v->Image, "PNG image")->required()->check(CLI::ExistingFile);
  v->Options.Add(c);
  c.Run = [v](const TqorCLIRun& r) {
    // The raw call sends only the image.
    if (r.Raw) return PrintRaw(r.Out, r.Client._CreateImageVariations(v->Image));
    TqorOpenAIClass_Request_Image_Variation request;
    request.SetImage(v->Image);
    v->Options.Apply(request);
    Print(r.Out, *r.Client.CreateImageVariation(request));
  };
}

// transcribe and translate: the same shape over two sets of operations.
struct TAudioValues {
  // Temperature is kept as text and passed to the request as given.
  std::string File, Model, Language, Prompt, ResponseFormat, Temperature;
  double Seconds = 0;
  const CLI::Option* FileOption = nullptr;
  const CLI::Option* RecordOption = nullptr;

  // True when --record was given; its value is in Seconds.
  bool Records() const { return RecordOption->count() > 0; }
  // Rounds to the nearest millisecond, so 2.5 becomes 2500 and 0.1 becomes 100. The range check
  // caps the result at 600000.
  std::uint32_t Milliseconds() const { return static_cast<std::uint32_t>(std::lround(Seconds * 1000)); }

  template <class Request>
  void Apply(Request& aRequest) const {
    aRequest.SetModel(Model);
    aRequest.SetPrompt(Prompt);
    aRequest.SetResponseFormat(ResponseFormat);
    aRequest.SetTemperature(Temperature);
    // Only requests that have SetLanguage get the language; for the others, the call is not
    // compiled.
    if constexpr (requires { aRequest.SetLanguage(Language); }) aRequest.SetLanguage(Language);
  }
};

// Returns the entry, so the caller can add its own options and its Run. v is held by the caller's
// shared pointer.
TqorCLICommand& AddAudio(TqorCLICommands& aTable, CLI::App& aApp, const char* aName, const char* aDescription,
                         TAudioValues& v) {
  auto& c = aTable.Add(aApp.add_subcommand(aName, aDescription));
  // The file is an optional positional here, because --record can replace it; Check requires one
  // of the two.
  auto* file = c.App->add_option("file", v.File, "Audio file: mp3, mp4, mpeg, mpga, m4a, wav or webm")
                   ->check(CLI::ExistingFile);
  auto* record = c.App->add_option("--record", v.Seconds, "Record SECONDS from the default microphone instead")
                     ->type_name("SECONDS")
                     ->check(CLI::Range(0.1, 600.0));
  // Giving both the file and --record is a parse error.
  file->excludes(record);
  v.FileOption = file;
  v.RecordOption = record;
  AddModelOption(*c.App, v.Model, "whisper-1");
  c.Typed(c.App->add_option("-p,--prompt", v.Prompt, "Text that guides the style, or continues a previous part"));
  c.Typed(c.App->add_option("--response-format", v.ResponseFormat, "json, text, srt, verbose_json or vtt"));
  c.Typed(c.App->add_option("-t,--temperature", v.Temperature, "Sampling temperature, 0 to 1")
              ->check(CLI::Range(0.0, 1.0)));
  // Runs from Chosen after parsing, using the two option pointers captured here.
  c.Check = [file, record] {
    if (file->count() == 0 && record->count() == 0) throw EqorCLIUsage("give an audio file or --record SECONDS");
  };
  return c;
}

void AddTranscribe(TqorCLICommands& aTable, CLI::App& aApp) {
  auto v = std::make_shared<TAudioValues>();
  auto& c = AddAudio(aTable, aApp, "transcribe", "Write down what is said in an audio file", *v);
  // Only transcribe takes a language.
  c.Typed(c.App->add_option("-l,--language", v->Language, "Language spoken, as ISO-639-1 code (e.g. de)"));
  c.Run = [v](const TqorCLIRun& r) {
    // The raw calls send only the model and the audio, either the recording length or the file.
    if (r.Raw)
      return PrintRaw(r.Out, v->Records() ? r.Client._CreateTranscription(v->Model, v->Milliseconds())
                                          : r.Client._CreateTranscriptionFromFile(v->Model, v->File));
    TqorOpenAIClass_Request_Transcription request;
    v->Apply(request);
    // A recording is passed as milliseconds, while a file is named on the request through
    // SetFilename.
    if (v->Records()) {
      PrintText(r.Out, r.Client.CreateTranscription(request, v->Milliseconds())->Text());
    } else {
      request.SetFilename(v->File);
      PrintText(r.Out, r.Client.CreateTranscriptionFromFile(request)->Text());
    }
  };
}

void AddTranslate(TqorCLICommands& aTable, CLI::App& aApp) {
  auto v = std::make_shared<TAudioValues>();
  auto& c = AddAudio(aTable, aApp, "translate", "Translate what is said in an audio file into English", *v);
  c.Run = [v](const TqorCLIRun& r) {
    if (r.Raw)
      return PrintRaw(r.Out, v->Records() ? r.Client._CreateTranslation(v->Model, v->Milliseconds())
                                          : r.Client._CreateTranslationFromFile(v->Model, v->File));
    TqorOpenAIClass_Request_Translation request;
    v->Apply(request);
    if (v->Records()) {
      PrintText(r.Out, r.Client.CreateTranslation(request, v->Milliseconds())->Text());
    } else {
      request.SetFilename(v->File);
      PrintText(r.Out, r.Client.CreateTranslationFromFile(request)->Text());
    }
  };
}

}  // namespace

// Chosen checks the commands in the order they are added here.
void AddMediaCommands(TqorCLICommands& aTable, CLI::App& aApp) {
  AddImage(aTable, aApp);
  AddImageEdit(aTable, aApp);
  AddImageVariation(aTable, aApp);
  AddTranscribe(aTable, aApp);
  AddTranslate(aTable, aApp);
}

}  // namespace qor
