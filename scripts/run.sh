#!/usr/bin/env bash
# Sets everything up, builds everything and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
