// Read and Text of the JSON document beside RapidJSON (DOM), nlohmann/json (ordered) and
// simdjson (DOM) on the same three OpenAI-like bodies, as MB/s; and the heap a document read
// from the embeddings body holds, as bytes and as a multiple of the text's size.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <functional>
#include <memory>
#include <string>

#include "bench_memory.h"
#include "bench_payloads.h"
#include "json/qorJSON.h"

namespace {

using qor::TqorJSON;

// One body to measure; FName is the middle part of each registered name, as in
// "Read/embeddings/qor".
struct TPayload {
  const char* FName;
  std::string FBody;
};

const std::vector<TPayload>& Payloads() {
  // Built on the first call only, so the roughly 2 MB embeddings body is generated once. The
  // registered lambdas keep references into FBody, and main relies on this order: front() and
  // index 0 are embeddings, 1 is models, 2 is chat.
  static const std::vector<TPayload> payloads = {{"embeddings", qor::bench::EmbeddingsBody()},
                                                 {"models", qor::bench::ModelListBody()},
                                                 {"chat", qor::bench::ChatCompletionBody()}};
  return payloads;
}

void Throughput(benchmark::State& aState, std::size_t aBytes) {
  // Bytes per iteration times the iteration count, which the library reports as a rate. For
  // example, 1000 iterations over a 2,000,000-byte body record 2e9 bytes.
  aState.SetBytesProcessed(static_cast<std::int64_t>(aState.iterations() * aBytes));
}

// ---- Read ----

void ReadQor(benchmark::State& aState, const std::string& aBody) {
  for (auto _ : aState) {
    // A fresh document every iteration, so building and freeing it are timed along with the read,
    // as they are for the other three readers.
    TqorJSON document;
    document.Read(aBody);
    // Using a result of the read keeps the compiler from dropping the work.
    benchmark::DoNotOptimize(document.Count());
  }
  Throughput(aState, aBody.size());
}

void ReadRapidJSON(benchmark::State& aState, const std::string& aBody) {
  for (auto _ : aState) {
    rapidjson::Document document;
    // The length is passed, so the parser does not scan the body for its end.
    document.Parse(aBody.c_str(), aBody.size());
    benchmark::DoNotOptimize(document.IsObject());
  }
  Throughput(aState, aBody.size());
}

void ReadNlohmann(benchmark::State& aState, const std::string& aBody) {
  for (auto _ : aState) {
    auto document = nlohmann::ordered_json::parse(aBody);
    benchmark::DoNotOptimize(document.size());
  }
  Throughput(aState, aBody.size());
}

void ReadSimdjson(benchmark::State& aState, const std::string& aBody) {
  simdjson::dom::parser parser;
  // simdjson reads from a padded buffer, so the body is copied into one once, outside the timed
  // loop. The parser is also kept across iterations, so its buffers can be reused after the first
  // parse.
  const simdjson::padded_string padded(aBody);
  for (auto _ : aState) {
    simdjson::dom::element document;
    // The error-code form of parse, so a failure neither throws nor ends the loop; the error
    // itself is the value kept alive.
    auto error = parser.parse(padded).get(document);
    benchmark::DoNotOptimize(error);
  }
  Throughput(aState, aBody.size());
}

// ---- Text ----

void TextQor(benchmark::State& aState, const std::string& aBody) {
  TqorJSON document;
  // In the Text group the document is read once, before the loop, so only writing it out is timed.
  document.Read(aBody);
  std::size_t bytes = 0;
  for (auto _ : aState) {
    std::string text = document.Text();
    // The rate is based on the text written, not the body, because the compact output can differ
    // in length from the input. If the loop never runs, bytes stays 0.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  Throughput(aState, bytes);
}

void TextRapidJSON(benchmark::State& aState, const std::string& aBody) {
  rapidjson::Document document;
  document.Parse(aBody.c_str(), aBody.size());
  std::size_t bytes = 0;
  for (auto _ : aState) {
    rapidjson::StringBuffer buffer;
    // The plain Writer adds no whitespace, so its output is compact like the other three.
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  Throughput(aState, bytes);
}

void TextNlohmann(benchmark::State& aState, const std::string& aBody) {
  const auto document = nlohmann::ordered_json::parse(aBody);
  std::size_t bytes = 0;
  for (auto _ : aState) {
    std::string text = document.dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  Throughput(aState, bytes);
}

void TextSimdjson(benchmark::State& aState, const std::string& aBody) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(aBody);
  // Assigning the parse result to an element converts it, and that conversion throws if parsing
  // failed.
  simdjson::dom::element document = parser.parse(padded);
  std::size_t bytes = 0;
  for (auto _ : aState) {
    std::string text = simdjson::to_string(document);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  Throughput(aState, bytes);
}

// ---- Memory ----

template <class Read>
void HeldMemory(benchmark::State& aState, const std::string& aBody, Read&& aRead) {
  std::size_t held = 0;
  for (auto _ : aState) {
    // Counting is switched on for each iteration and the baseline taken after it, so held covers
    // only what the read allocated through operator new while the document is still alive.
    qor::bench::CountHeap(true);
    const std::size_t before = qor::bench::LiveHeapBytes();
    {
      auto document = aRead(aBody);
      // Measured inside the scope, before the document is destroyed. Its destruction at the
      // closing brace happens while counting is still on, so the live count drops back before
      // counting stops.
      held = qor::bench::LiveHeapBytes() - before;
      benchmark::DoNotOptimize(document);
    }
    qor::bench::CountHeap(false);
  }
  // held is overwritten each iteration, so the last of the fixed iterations is the one reported.
  aState.counters["held_bytes"] = static_cast<double>(held);
  // For example, 6,000,000 bytes held for a 2,000,000-byte body gives 3.0.
  aState.counters["times_text"] = static_cast<double>(held) / static_cast<double>(aBody.size());
}

void MemoryQor(benchmark::State& aState, const std::string& aBody) {
  HeldMemory(aState, aBody, [](const std::string& aText) {
    // make_unique puts the document object itself on the counted heap, so its own size is included
    // along with what it allocates.
    auto document = std::make_unique<TqorJSON>();
    document->Read(aText);
    return document;
  });
}

void MemoryNlohmann(benchmark::State& aState, const std::string& aBody) {
  // Returned by value, so the top-level json value sits outside the heap; only what it allocates
  // is counted.
  HeldMemory(aState, aBody, [](const std::string& aText) { return nlohmann::ordered_json::parse(aText); });
}

using TBench = void (*)(benchmark::State&, const std::string&);

void Register(const std::string& aGroup, const std::vector<std::pair<const char*, TBench>>& aRunners) {
  // Registers one benchmark for each body and runner pair, named group/body/library. Each lambda
  // refers to FBody inside the static vector, which lives until the program ends.
  for (const auto& payload : Payloads())
    for (const auto& [library, run] : aRunners)
      benchmark::RegisterBenchmark((aGroup + "/" + payload.FName + "/" + library).c_str(),
                                   [run = run, &body = payload.FBody](benchmark::State& s) { run(s, body); })
          ->MinTime(0.2)
          ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  // 3 bodies times 4 libraries gives 12 Read benchmarks; the Text line below adds 12 more.
  Register("Read", {{"qor", ReadQor}, {"rapidjson", ReadRapidJSON}, {"nlohmann", ReadNlohmann}, {"simdjson", ReadSimdjson}});
  Register("Text", {{"qor", TextQor}, {"rapidjson", TextRapidJSON}, {"nlohmann", TextNlohmann}, {"simdjson", TextSimdjson}});
  // The first payload is the embeddings body.
  const auto& embeddings = Payloads().front();
  // A fixed count of iterations, because this benchmark reports held bytes rather than time.
  benchmark::RegisterBenchmark("Memory/embeddings/qor", [&](benchmark::State& s) { MemoryQor(s, embeddings.FBody); })
      ->Iterations(3);
  benchmark::RegisterBenchmark("Memory/embeddings/nlohmann",
                               [&](benchmark::State& s) { MemoryNlohmann(s, embeddings.FBody); })
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags the library knows; anything left over ends the program with
  // status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The body sizes are printed before any results, so the MB/s figures can be read against them.
  std::printf("bodies: embeddings %zu bytes, models %zu bytes, chat %zu bytes\n", Payloads()[0].FBody.size(),
              Payloads()[1].FBody.size(), Payloads()[2].FBody.size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
