#!/usr/bin/env bash
# Sets everything up, builds everything, then translates samples/german.mp3 to English text:
# through the OpenAI service when OPENAI_API_KEY is set, otherwise against a local mock server
# that answers with the published example of the API document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

cli=build/cli/qor-openai
sample=samples/german.mp3

if [ -n "${OPENAI_API_KEY:-}" ]; then
  echo "Translating $sample through the OpenAI service:"
  "$cli" translate "$sample"
else
  port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
  port=$((20000 + RANDOM % 20000))
  while ! port_free "$port"; do port=$((20000 + RANDOM % 20000)); done
  log=$(mktemp)
  tools/node_modules/.bin/prism mock -h 127.0.0.1 -p "$port" ../shared/openai/openapi.yaml >"$log" 2>&1 &
  prism=$!
  trap 'kill "$prism" 2>/dev/null || true; rm -f "$log"' EXIT
  for _ in $(seq 1 150); do port_free "$port" || break; sleep 0.2; done
  echo "OPENAI_API_KEY is not set, so $sample goes to a local mock server of the OpenAI API."
  echo "The text below is the published example answer of the API document, not a real translation:"
  OPENAI_API_KEY=sk-local-mock OPENAI_BASE_URL="http://127.0.0.1:$port" "$cli" translate "$sample"
fi

cat <<'TEXT'

The desktop tool: build/app/openai-translation (needs a display; set OPENAI_BASE_URL to try it
against a local server). The command line: build/cli/qor-openai --help.
TEXT
