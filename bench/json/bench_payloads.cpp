/*
 * Builds three JSON texts shaped like OpenAI responses: an embeddings list, a model list and a
 * single chat completion. The two larger bodies come from random engines with fixed seeds, so the
 * same build produces the same text on every run. The chat body is a fixed literal.
 */
#include "bench_payloads.h"

#include <cstdio>
#include <random>

namespace qor::bench {

std::string EmbeddingsBody() {
  std::mt19937_64 random(42);
  // mt19937_64 is fully specified by the standard, but the algorithm behind normal_distribution is
  // not, so different standard libraries may produce different numbers.
  std::normal_distribution<double> component(0.0, 0.025);
  std::string body = R"({"object":"list","data":[)";
  char number[32];
  // 100 items of 1536 numbers each, 153,600 numbers in all.
  for (int item = 0; item < 100; ++item) {
    if (item) body += ',';
    body += R"({"object":"embedding","index":)" + std::to_string(item) + R"(,"embedding":[)";
    for (int i = 0; i < 1536; ++i) {
      if (i) body += ',';
      // %.8g writes at most eight significant digits. It switches to exponent form below 1e-4, so
      // 0.0000123456 is written as 1.23456e-05. 32 bytes hold any such number.
      std::snprintf(number, sizeof number, "%.8g", component(random));
      body += number;
    }
    body += "]}";
  }
  body += R"(],"model":"text-embedding-ada-002","usage":{"prompt_tokens":800,"total_tokens":800}})";
  return body;
}

std::string ModelListBody() {
  static const char* const kFamilies[] = {"babbage", "davinci", "text-davinci-edit", "whisper", "gpt-3.5-turbo",
                                          "text-embedding-ada", "code-cushman", "curie-instruct-beta"};
  std::mt19937 random(7);
  std::string body = R"({"object":"list","data":[)";
  for (int model = 0; model < 200; ++model) {
    // The family cycles with model % 8, so model 9 gets the id "davinci-9".
    const std::string id = std::string(kFamilies[model % 8]) + "-" + std::to_string(model);
    // Starts at 1649358449 and steps by 977, so model 2 gets 1649360403.
    const std::string created = std::to_string(1649358449 + model * 977);
    std::string permission = "modelperm-";
    // A 24-character suffix drawn from the 62 letters and digits.
    for (int k = 0; k < 24; ++k) permission += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random() % 62];
    if (model) body += ',';
    body += R"({"id":")" + id + R"(","object":"model","created":)" + created +
            R"(,"owned_by":"openai","permission":[{"id":")" + permission +
            R"(","object":"model_permission","created":)" + created +
            R"(,"allow_create_engine":false,"allow_sampling":true,"allow_logprobs":true,)"
            R"("allow_search_indices":false,"allow_view":true,"allow_fine_tuning":false,)"
            R"("organization":"*","group":null,"is_blocking":false}],"root":")" + id + R"(","parent":null})";
  }
  body += "]}";
  return body;
}

std::string ChatCompletionBody() {
  // The raw string keeps the backslashes, so the JSON escapes \n and \" reach the reader, which
  // must decode them.
  return R"({"id":"chatcmpl-7QyqpwdfhqwajicIEznoc6Q47XAyW","object":"chat.completion","created":1677664795,)"
         R"("model":"gpt-3.5-turbo-0613","choices":[{"index":0,"message":{"role":"assistant","content":)"
         R"("The 2020 World Series was played in Texas at Globe Life Field in Arlington.\n\nIt was the first )"
         R"(World Series played at a neutral site, because of the \"bubble\" rules of that season."},)"
         R"("finish_reason":"stop"}],"usage":{"prompt_tokens":57,"completion_tokens":47,"total_tokens":104}})";
}

}  // namespace qor::bench
