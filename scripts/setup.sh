#!/usr/bin/env bash
# Installs every Debian package and npm tool the project builds, tests and benchmarks with.
# Idempotent: when everything is present it changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain and test frameworks
  build-essential cmake g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the code links
  libssl-dev libgnutls28-dev libasound2-dev qt6-base-dev libcli11-dev
  # benchmark baselines only
  rapidjson-dev nlohmann-json3-dev libsimdjson-dev libcurl4-openssl-dev
  # real peers and media tools for tests
  nginx openssl tinyproxy dante-server microsocks
  lame espeak-ng alsa-utils xvfb xauth
)
# The mock server runs on Node.js; Debian's npm only when the machine has none of its own.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # Debian starts these daemons on install; the tests start their own copies on loopback.
  for svc in nginx tinyproxy danted; do
    "${sudo_cmd[@]}" systemctl disable --now "$svc" >/dev/null 2>&1 || "${sudo_cmd[@]}" service "$svc" stop >/dev/null 2>&1 || true
  done
fi

# The mock API server, in a folder of the project's own (never committed).
if [ ! -x tools/node_modules/.bin/prism ]; then
  echo "setup: installing the mock API server"
  mkdir -p tools
  (cd tools && npm install --no-audit --no-fund --silent @stoplight/prism-cli@5.14.2 >/dev/null)
fi
