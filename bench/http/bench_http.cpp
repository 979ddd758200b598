// Requests per second, client CPU per call and upload throughput of the HTTP API client beside
// libcurl, each request on a fresh connection, against the same local nginx in the same run.
// After the timed runs, the peak memory of one upload of a 2 MB and of a 25 MB file is measured
// in a fresh process for both clients.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "http/qorHTTP_API.h"
#include "http/qorMultipartFormData.h"
#include "support/Nginx.h"

namespace {

namespace fs = std::filesystem;

// The server is global because the benchmark functions receive only their state and a URL builder.
// main creates it before the benchmarks and resets it after the memory runs.
std::unique_ptr<qortest::Nginx> gServer;
std::string gSmallUpload, gBigUpload;  // 2 MB and 25 MB files

// 2u << 20 is 2,097,152 bytes and 25u << 20 is 26,214,400 bytes.
constexpr std::size_t kSmallUpload = 2u << 20, kBigUpload = 25u << 20;

void MakeFile(const std::string& aPath, std::size_t aSize) {
  std::ofstream out(aPath, std::ios::binary);
  // A 1 MiB block is filled once and written repeatedly until aSize is reached.
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
  // The last write is clipped to aSize - done. Both sizes used here are whole MiB, so every write
  // is a full block.
  for (std::size_t done = 0; done < aSize; done += block.size()) out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), aSize - done)));
}

// The URL builders are called once per benchmark, before its timed loop.
std::string SmallHttp() { return gServer->Http("/small.json"); }
std::string SmallHttps() { return gServer->Https(gServer->HttpsPort, "/small.json"); }
std::string BigHttps() { return gServer->Https(gServer->HttpsPort, "/big.bin"); }
std::string UploadHttps() { return gServer->Https(gServer->HttpsPort, "/upload"); }

// ---- the project's client --------------------------------------------------------------------

std::unique_ptr<qor::TqorHTTPAPI_client> QorClient() {
  auto client = std::make_unique<qor::TqorHTTPAPI_client>();  // TLS 1.2, verification on
  // The test server's CA file is the only root the client trusts, so verification can stay on.
  client->TLSOptions().SetRootCertFile(gServer->CAFile());
  return client;
}

std::string QorUpload(qor::TqorHTTPAPI_client& aClient, const std::string& aFile) {
  qor::TqorIdMultiPartFormDataStream form;
  form.AddFormField("model", "whisper-1");
  form.AddFile("file", aFile);
  // The header list is passed by pointer and must outlive the Post call.
  const qor::TqorStringList headers = {"Authorization: Bearer sk-bench"};
  return aClient.Post(UploadHttps(), "", &headers, &form);
}

void BM_Qor_Get(benchmark::State& state, std::string (*url)()) {
  auto client = QorClient();
  const std::string u = url();
  std::size_t bytes = 0;
  for (auto _ : state) bytes += client->Get(u, nullptr).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // kIsRate divides the iteration count by elapsed time, giving requests per second.
  state.counters["req/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Qor_Upload(benchmark::State& state) {
  auto client = QorClient();
  for (auto _ : state)
    if (QorUpload(*client, gBigUpload).empty()) state.SkipWithError("empty answer");
  // Example: 12 iterations record 12 × 26,214,400 = 314,572,800 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigUpload));
}

// ---- libcurl, a fresh handle per request --------------------------------------------------------

std::size_t CurlSink(char* p, std::size_t size, std::size_t n, void* user) {
  static_cast<std::string*>(user)->append(p, size * n);
  // Returning the full size tells libcurl that every byte was taken; a smaller value would abort
  // the transfer.
  return size * n;
}

CURL* CurlHandle(const std::string& aURL, std::string& aBody) {
  CURL* c = curl_easy_init();
  curl_easy_setopt(c, CURLOPT_URL, aURL.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CurlSink);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &aBody);
  curl_easy_setopt(c, CURLOPT_CAINFO, gServer->CAFile().c_str());
  // Setting both the minimum and the maximum pins libcurl to TLS 1.2, the same version the
  // project's client uses.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
  // Together with FRESH_CONNECT, this makes every request open and close its own connection, as
  // the comparison requires.
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  return c;
}

std::string CurlGet(const std::string& aURL) {
  std::string body;
  CURL* c = CurlHandle(aURL, body);
  // A failed transfer returns an empty body, which callers treat as failure.
  if (curl_easy_perform(c) != CURLE_OK) body.clear();
  curl_easy_cleanup(c);
  return body;
}

std::string CurlUpload(const std::string& aFile) {
  std::string body;
  CURL* c = CurlHandle(UploadHttps(), body);
  curl_mime* mime = curl_mime_init(c);
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_name(part, "model");
  curl_mime_data(part, "whisper-1", CURL_ZERO_TERMINATED);
  part = curl_mime_addpart(mime);
  curl_mime_name(part, "file");
  curl_mime_filedata(part, aFile.c_str());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
  curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer sk-bench");
  // The empty Expect header stops libcurl from waiting for a 100-continue reply before sending a
  // large body.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (curl_easy_perform(c) != CURLE_OK) body.clear();
  // The handle is cleaned up first; the mime parts and header list it refers to are freed after
  // it.
  curl_easy_cleanup(c);
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  return body;
}

void BM_Curl_Get(benchmark::State& state, std::string (*url)()) {
  const std::string u = url();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::size_t n = CurlGet(u).size();
    if (n == 0) state.SkipWithError("curl failed");
    bytes += n;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["req/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Curl_Upload(benchmark::State& state) {
  for (auto _ : state)
    if (CurlUpload(gBigUpload).empty()) state.SkipWithError("curl failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigUpload));
}

// Each pair runs the project's client and then libcurl against the same URL. MinTime is in
// seconds, and UseRealTime bases the timing on wall-clock time, because most of it is spent
// waiting on the network.
BENCHMARK_CAPTURE(BM_Qor_Get, small_http, SmallHttp)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl_Get, small_http, SmallHttp)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Qor_Get, small_https_tls12, SmallHttps)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl_Get, small_https_tls12, SmallHttps)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Qor_Get, big_2MB_https, BigHttps)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl_Get, big_2MB_https, BigHttps)->MinTime(2)->UseRealTime();
BENCHMARK(BM_Qor_Upload)->Name("BM_Qor_Upload/multipart_25MB_https")->MinTime(3)->UseRealTime();
BENCHMARK(BM_Curl_Upload)->Name("BM_Curl_Upload/multipart_25MB_https")->MinTime(3)->UseRealTime();

// ---- peak memory of one upload in a fresh process ---------------------------------------------

// The child reports its own high-water mark: the rusage of a child would include the parent's
// peak, which it inherits across fork.
long PeakKiB(const char* aSelf, const char* aWho, const std::string& aFile) {
  // The child is this same binary with five arguments: the marker, the client name, the file, the
  // server folder and the HTTPS port; main checks for this with argc == 6. The file and folder are
  // single-quoted for the shell.
  const std::string cmd = std::string(aSelf) + " --upload-child " + aWho + " '" + aFile + "' '" + gServer->Dir() + "' " +
                          std::to_string(gServer->HttpsPort);
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return -1;
  long kib = -1;
  // The child prints one number. -1 is returned if nothing parses or if the child exits non-zero,
  // which it does on an empty answer.
  if (std::fscanf(pipe, "%ld", &kib) != 1) kib = -1;
  return ::pclose(pipe) == 0 ? kib : -1;
}

long OwnPeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace


int main(int argc, char** argv) {
  // The child path below needs libcurl initialised as well, so this comes before the mode check.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  if (argc == 6 && std::string(argv[1]) == "--upload-child") {
    const std::string who = argv[2], file = argv[3], dir = argv[4];
    const std::string url = "https://localhost:" + std::string(argv[5]) + "/upload";
    std::string answer;
    if (who == "qor") {
      qor::TqorHTTPAPI_client client;
      // The child trusts ca.pem in the server folder passed by the parent.
      client.TLSOptions().SetRootCertFile(dir + "/ca.pem");
      qor::TqorIdMultiPartFormDataStream form;
      form.AddFormField("model", "whisper-1");
      form.AddFile("file", file);
      answer = client.Post(url, "", nullptr, &form);
    } else {
      std::string body;
      CURL* c = curl_easy_init();
      curl_easy_setopt(c, CURLOPT_URL, url.c_str());
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CurlSink);
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
      curl_easy_setopt(c, CURLOPT_CAINFO, (dir + "/ca.pem").c_str());
      curl_easy_setopt(c, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
      curl_mime* mime = curl_mime_init(c);
      curl_mimepart* part = curl_mime_addpart(mime);
      curl_mime_name(part, "file");
      curl_mime_filedata(part, file.c_str());
      curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
      if (curl_easy_perform(c) == CURLE_OK) answer = body;
      curl_easy_cleanup(c);
      curl_mime_free(mime);
    }
    // Stdout goes back through the parent's pipe, where PeakKiB reads this number.
    std::printf("%ld\n", OwnPeakKiB());
    return answer.empty() ? 1 : 0;
  }

  // The server and both upload files must exist before any benchmark or child run; the files live
  // in the server's folder.
  gServer = std::make_unique<qortest::Nginx>();
  gSmallUpload = gServer->Dir() + "/upload-2MB.mp3";
  gBigUpload = gServer->Dir() + "/upload-25MB.mp3";
  MakeFile(gSmallUpload, kSmallUpload);
  MakeFile(gBigUpload, kBigUpload);

  // Initialize consumes the benchmark flags from argc and argv.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nPeak resident memory of one multipart upload over https (fresh process):\n");
  std::printf("  %-8s %12s %12s\n", "client", "2 MB file", "25 MB file");
  // Each client gets two fresh processes, one per file size, so four children run in total.
  for (const char* who : {"qor", "curl"})
    std::printf("  %-8s %9ld KiB %9ld KiB\n", who, PeakKiB(argv[0], who, gSmallUpload), PeakKiB(argv[0], who, gBigUpload));
  // The server is stopped only after the children have finished, because they upload to it.
  gServer.reset();
  curl_global_cleanup();
  return 0;
}
