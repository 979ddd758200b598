#pragma once
// Three OpenAI-like response bodies, made the same way on every run.

#include <string>

namespace qor::bench {

// An embeddings list: 100 items of 1536 numbers, about 2 MB.
std::string EmbeddingsBody();
// A model list: 200 models, each with one permission object.
std::string ModelListBody();
// One chat completion.
std::string ChatCompletionBody();

}  // namespace qor::bench
