#pragma once
// What the translation window's logic needs of its window: the few controls it reads and writes,
// the error display and a way back to the GUI thread. The Qt window implements it; tests use a
// plain object.

#include <functional>
#include <string>

namespace qor {

class IqorTranslationView {
public:
  virtual ~IqorTranslationView() = default;

  virtual std::string APIKeyText() const = 0;
  // Sets the key edit's text without raising its change event; the logic decides what follows.
  virtual void SetAPIKeyText(const std::string& aText) = 0;
  // The sample file name picked in the list, e.g. "german.mp3".
  virtual std::string SelectedAudioFile() const = 0;
  // Replaces the whole log; aText uses "\n" between lines.
  virtual void SetLogText(const std::string& aText) = 0;
  // A modal message box; returns once the user closed it.
  virtual void ShowError(const std::string& aMessage) = 0;
  // While busy both translate commands are unavailable and Cancel is offered.
  virtual void SetBusy(bool aBusy) = 0;
  virtual void SetStatus(const std::string& aText) = 0;
  // Runs aAction on the GUI thread soon, never inside this call. Callable from any thread.
  virtual void Post(std::function<void()> aAction) = 0;
};

}  // namespace qor
