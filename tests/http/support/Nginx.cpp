/*
 * Runs a private nginx for the HTTP tests. The constructor makes a temporary directory and
 * generates a test CA with server and client certificates through an openssl script. It then
 * writes static files and a configuration with a plain server, several TLS servers that differ in
 * certificate or protocol range, and a plain backend. Finally it forks nginx in the foreground and
 * waits until it accepts connections. Stop, which the destructor also runs, ends the process and
 * deletes the directory, while Http and Https build URLs to the chosen ports.
 */
#include "support/Nginx.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace qortest {

namespace fs = std::filesystem;

// Binding with port 0 lets the kernel pick an unused loopback port, which getsockname reads back
// before the socket is closed.
std::uint16_t FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

void RunShell(const std::string& aCommand) {
  // Output goes to a temporary file named after the shell's pid. It is printed to stderr only when
  // the command fails and is removed either way.
  const std::string cmd = "(" + aCommand + ") >/tmp/qor-shell-$$.log 2>&1 || { cat /tmp/qor-shell-$$.log >&2; rm -f /tmp/qor-shell-$$.log; exit 1; }; rm -f /tmp/qor-shell-$$.log";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("command failed: " + aCommand);
}

namespace {

// Reports whether a TCP connect to the loopback port succeeds; the constructor uses it to tell
// when nginx is listening.
bool CanConnect(std::uint16_t aPort) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(aPort);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

// With set -e the script stops at the first failing command, so RunShell throws. The other
// certificate names only other.example, so a hostname check for localhost fails. The expired one
// is issued through openssl ca, which takes explicit start and end dates, here both in the past.
const char* kMakeCertificates = R"SH(
set -e
ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
openssl req -x509 $ec -nodes -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Qor Test CA"
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' > local.ext
printf 'subjectAltName=DNS:other.example\n' > other.ext
for name in good expired other; do
  openssl req $ec -nodes -keyout $name.key -out $name.csr -subj "/CN=localhost"
done
openssl x509 -req -in good.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out good.pem -days 365 -extfile local.ext
openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out other.pem -days 365 -extfile other.ext
openssl req -x509 $ec -nodes -keyout self.key -out self.pem -days 365 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1"
touch index.txt
echo 1000 > serial
cat > ca.cnf <<'CNF'
[ca]
default_ca = test_ca
[test_ca]
database = index.txt
serial = serial
new_certs_dir = .
certificate = ca.pem
private_key = ca.key
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
CNF
openssl ca -batch -notext -config ca.cnf -in expired.csr -out expired.pem \
  -startdate 20200101000000Z -enddate 20210101000000Z -extfile local.ext
openssl req $ec -keyout client.key -passout pass:secret -out client.csr -subj "/CN=qor test client"
openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out client.pem -days 365
)SH";

}  // namespace

Nginx::Nginx() {
  char tmpl[] = "/tmp/qor-nginx-XXXXXX";
  // mkdtemp replaces the XXXXXX in place and creates the directory, so tmpl then holds the real
  // path.
  if (!::mkdtemp(tmpl)) throw std::runtime_error("nginx: no temp dir");
  FDir = tmpl;
  // The owner gets full access, and group and others get read and traverse access.
  fs::permissions(FDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  {
    std::ofstream script(FDir + "/certs.sh");
    script << kMakeCertificates;
  }
  RunShell("cd '" + FDir + "' && sh certs.sh");

  fs::create_directories(FDir + "/www");
  fs::create_directories(FDir + "/logs");
  {
    std::ofstream(FDir + "/www/small.json") << "{\"object\":\"list\",\"data\":[{\"id\":\"whisper-1\"}]}";
    std::ofstream big(FDir + "/www/big.bin", std::ios::binary);
    std::string block(64 * 1024, 'x');
    // This writes BigSize / 65536 blocks, rounded down. The first byte of each block cycles
    // through a to z, so block 27 starts with b and neighbouring blocks differ.
    for (std::size_t i = 0; i < BigSize / block.size(); ++i) {
      block[0] = static_cast<char>('a' + i % 26);
      big << block;
    }
    // The bytes are written raw in binary mode, and locations.conf serves each of these two files
    // with its own charset.
    std::ofstream(FDir + "/www/latin1.txt", std::ios::binary) << "caf\xE9 cr\xE8me";
    std::ofstream(FDir + "/www/utf8.txt", std::ios::binary) << "caf\xC3\xA9";
  }

  // The seven ports are picked one after another, and each probe socket is closed before nginx
  // binds.
  HttpPort = FreePort();
  HttpsPort = FreePort();
  ExpiredPort = FreePort();
  OtherHostPort = FreePort();
  SelfSignedPort = FreePort();
  Tls13Port = FreePort();
  BackendPort = FreePort();

  const std::string d = FDir;
  // Every TLS server presents its own certificate and key, accepts an optional client certificate
  // checked against the test CA, and serves the shared locations.
  auto common = [&](const std::string& aCert) {
    return "    ssl_certificate " + d + "/" + aCert + ".pem;\n    ssl_certificate_key " + d + "/" + aCert +
           ".key;\n    ssl_client_certificate " + d + "/ca.pem;\n    ssl_verify_client optional;\n" +
           "    include " + d + "/locations.conf;\n";
  };
  auto port = [](std::uint16_t p) { return std::to_string(p); };
  {
    std::ofstream loc(FDir + "/locations.conf");
    // /tls and /headers echo connection and request details separated by |, and /notfound returns
    // a fixed JSON error. /upload proxies to the backend, which answers with the Content-Length it
    // received.
    loc << "root " << d << "/www;\n"
        << "location = /tls { default_type text/plain; return 200 \"$ssl_protocol|$ssl_alpn_protocol|$ssl_server_name|$ssl_client_verify|$ssl_client_s_dn\"; }\n"
        << "location = /headers { default_type text/plain; return 200 \"$http_host|$http_accept|$http_user_agent\"; }\n"
        << "location = /notfound { default_type application/json; return 404 '{\"error\":{\"message\":\"no such model\"}}'; }\n"
        << "location = /latin1.txt { default_type \"text/plain; charset=iso-8859-1\"; }\n"
        << "location = /utf8.txt { default_type \"text/plain; charset=utf-8\"; }\n"
        << "location = /small.json { default_type application/json; }\n"
        << "location = /upload { client_max_body_size 0; proxy_request_buffering on; proxy_http_version 1.1;\n"
        << "  proxy_pass http://127.0.0.1:" << BackendPort << "/upload; }\n";
  }
  std::ofstream conf(FDir + "/nginx.conf");
  // When the tests run as root, the workers are told to run as root too.
  if (::geteuid() == 0) conf << "user root root;\n";
  // The pid file, error log and every temp path stay inside the directory. Session caching and
  // tickets are off, so each TLS connection makes a full handshake.
  conf << "worker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d << "/logs/error.log warn;\n"
       << "events { worker_connections 1024; }\n"
       << "http {\n  access_log off;\n  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d
       << "/proxy;\n  fastcgi_temp_path " << d << "/fcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n  scgi_temp_path " << d
       << "/scgi;\n  client_body_buffer_size 1m;\n  client_max_body_size 0;\n  ssl_session_cache off;\n  ssl_session_tickets off;\n"
       << "  server { listen 127.0.0.1:" << port(HttpPort) << ";\n    include " << d << "/locations.conf;\n  }\n"
       << "  server { listen 127.0.0.1:" << port(HttpsPort) << " ssl;\n    ssl_protocols TLSv1.2 TLSv1.3;\n" << common("good") << "  }\n"
       << "  server { listen 127.0.0.1:" << port(ExpiredPort) << " ssl;\n" << common("expired") << "  }\n"
       << "  server { listen 127.0.0.1:" << port(OtherHostPort) << " ssl;\n" << common("other") << "  }\n"
       << "  server { listen 127.0.0.1:" << port(SelfSignedPort) << " ssl;\n" << common("self") << "  }\n"
       << "  server { listen 127.0.0.1:" << port(Tls13Port) << " ssl;\n    ssl_protocols TLSv1.3;\n" << common("good") << "  }\n"
       << "  server { listen 127.0.0.1:" << port(BackendPort) << ";\n    location / { default_type text/plain; return 200 \"$content_length\"; }\n  }\n"
       << "}\n";
  conf.close();

  const std::string nginx = fs::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "nginx";
  // The child replaces itself with nginx, and daemon off keeps nginx in the foreground so FPid
  // stays the master process. If exec fails, the child exits with 127, which the wait loop sees as
  // an early exit.
  FPid = ::fork();
  if (FPid == 0) {
    ::execlp(nginx.c_str(), nginx.c_str(), "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), "-g", "daemon off;",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Polls up to 200 times at 50 ms, about ten seconds, until the plain, TLS 1.3 and backend ports
  // all accept.
  for (int i = 0; i < 200; ++i) {
    int status;
    if (::waitpid(FPid, &status, WNOHANG) == FPid) {
      // waitpid has already reaped the child, so FPid is cleared before Stop to keep Stop from
      // signalling or waiting on it again.
      FPid = -1;
      std::ifstream log(FDir + "/logs/error.log");
      std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      Stop();
      throw std::runtime_error("nginx did not start: " + text);
    }
    if (CanConnect(HttpPort) && CanConnect(Tls13Port) && CanConnect(BackendPort)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Stop();  // the object never finished construction: stop what was started
  throw std::runtime_error("nginx did not start listening");
}

Nginx::~Nginx() { Stop(); }

// A second call finds FPid at -1 and the directory gone. The error_code overload keeps remove_all
// from throwing when Stop runs from the destructor.
void Nginx::Stop() {
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    int status;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
  }
  std::error_code ec;
  fs::remove_all(FDir, ec);
}

// aPath is appended as given, so it must begin with a slash.
std::string Nginx::Http(const std::string& aPath) const {
  return "http://127.0.0.1:" + std::to_string(HttpPort) + aPath;
}

std::string Nginx::Https(std::uint16_t aPort, const std::string& aPath, const std::string& aHost) const {
  // The host goes into the URL unchanged, which lets a test choose the name it connects with, such
  // as localhost against the other.example certificate.
  return "https://" + aHost + ":" + std::to_string(aPort) + aPath;
}

}  // namespace qortest
