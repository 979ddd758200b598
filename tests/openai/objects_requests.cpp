#include <gtest/gtest.h>

#include "openai/qorOpenAI_Objects.h"

using namespace qor;

TEST(Placeholder, Builds) {
  TqorOpenAIClass_Request_Completion r;
  r.SetModel("x");
}
