#pragma once
// An object whose member readers are public, for tests that read members of any name.

#include "openai/qorOpenAI_Class.h"

namespace qor::test {

class Probe : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::ReadBoolean;
  using TqorOpenAIClass::ReadDouble;
  using TqorOpenAIClass::ReadInteger;
  using TqorOpenAIClass::ReadString;
  using TqorOpenAIClass::TqorOpenAIClass;
};

}  // namespace qor::test
