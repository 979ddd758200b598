// Reading a large embeddings answer into typed vectors: the response object against RapidJSON
// doing the same typed read, on the same body in the same run. Two bodies, because the shape of
// the numbers matters: the service's ten significant digits, and the JSON benchmark's eight
// digits of normally spread values, whose lengths vary more from one number to the next.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_payloads.h"
#include "openai/qorOpenAI_Responses_Embeddings.h"

namespace {

// 100 vectors of 1536 numbers written like the service writes them: about 2 MB.
const std::string& ServiceEmbeddingsBody() {
  // The lambda runs once, when the function is first called, and its result is kept in the static.
  static const std::string body = [] {
    std::mt19937_64 random(42);
    // Values are uniform between -0.05 and 0.05, unlike the normally spread values of the JSON
    // benchmark body.
    std::uniform_real_distribution<double> value(-0.05, 0.05);
    std::string text = R"({"object":"list","data":[)";
    char number[32];
    for (int item = 0; item < 100; ++item) {
      if (item) text += ',';
      text += R"({"object":"embedding","index":)" + std::to_string(item) + R"(,"embedding":[)";
      for (int i = 0; i < 1536; ++i) {
        if (i) text += ',';
        // %.10g gives up to ten significant digits, for example -0.01234567891.
        std::snprintf(number, sizeof number, "%.10g", value(random));
        text += number;
      }
      text += "]}";
    }
    text += R"(],"model":"text-embedding-ada-002","usage":{"prompt_tokens":8,"total_tokens":8}})";
    return text;
  }();
  return body;
}

const std::string& JSONBenchEmbeddingsBody() {
  // Kept in a static so the JSON benchmark's body is generated once per process.
  static const std::string body = qor::bench::EmbeddingsBody();
  return body;
}

using TBody = const std::string& (*)();

// The typed target of the RapidJSON read; it holds the same fields the response object exposes for
// each item.
struct Embedding {
  int index = 0;
  std::string object;
  std::vector<double> vector;
};

void BM_ResponseObject(benchmark::State& state, TBody aBody) {
  const std::string& body = aBody();
  for (auto _ : state) {
    // Parsing and building the typed response are both inside the timed loop.
    auto response = qor::CreateFromJSON<qor::TqorOpenAIClass_Response_Embeddings>(body);
    // Adding up every component makes every number get read, matching the sum in the RapidJSON
    // benchmark.
    double sum = 0;
    for (const auto& data : response->Data())
      for (double v : data->Embedding()) sum += v;
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(response->Usage().TotalTokens());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_RapidJSON(benchmark::State& state, TBody aBody) {
  const std::string& body = aBody();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(body.data(), body.size());
    std::vector<Embedding> data;
    std::string model;
    int totalTokens = 0;
    // If "data" is missing or not an array, the list stays empty instead of the array being read.
    if (auto it = document.FindMember("data"); it != document.MemberEnd() && it->value.IsArray()) {
      // Reserving the counts up front keeps reallocation out of the timing.
      data.reserve(it->value.Size());
      for (const auto& item : it->value.GetArray()) {
        // emplace_back returns the new element, which is filled in place.
        Embedding& embedding = data.emplace_back();
        if (auto v = item.FindMember("embedding"); v != item.MemberEnd() && v->value.IsArray()) {
          embedding.vector.reserve(v->value.Size());
          for (const auto& number : v->value.GetArray()) embedding.vector.push_back(number.GetDouble());
        }
        // A missing "index" or "object" leaves the default 0 or empty string.
        if (auto v = item.FindMember("index"); v != item.MemberEnd()) embedding.index = v->value.GetInt();
        if (auto v = item.FindMember("object"); v != item.MemberEnd()) embedding.object = v->value.GetString();
      }
    }
    if (auto it = document.FindMember("model"); it != document.MemberEnd()) model = it->value.GetString();
    if (auto it = document.FindMember("usage"); it != document.MemberEnd())
      if (auto t = it->value.FindMember("total_tokens"); t != it->value.MemberEnd()) totalTokens = t->value.GetInt();
    // The same summing as in the response-object benchmark, so both do the same work after
    // reading.
    double sum = 0;
    for (const auto& embedding : data)
      for (double v : embedding.vector) sum += v;
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(totalTokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// The share of the document reader in the object's time.
void BM_DocumentReadOnly(benchmark::State& state, TBody aBody) {
  const std::string& body = aBody();
  for (auto _ : state) {
    qor::TqorJSON document;
    document.Read(body);
    // Only the document is built, with no typed objects, so comparing this time with
    // BM_ResponseObject shows how much of that time the reader takes.
    benchmark::DoNotOptimize(document.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

}  // namespace

// Each body runs the three benchmarks in this order; the capture name is appended, as in
// "BM_RapidJSON/service".
BENCHMARK_CAPTURE(BM_DocumentReadOnly, service, ServiceEmbeddingsBody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJSON, service, ServiceEmbeddingsBody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResponseObject, service, ServiceEmbeddingsBody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentReadOnly, json_bench, JSONBenchEmbeddingsBody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJSON, json_bench, JSONBenchEmbeddingsBody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResponseObject, json_bench, JSONBenchEmbeddingsBody)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
