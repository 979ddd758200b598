#!/usr/bin/env bash
# Remakes docs/window.png: the window drawn on a virtual X display.
# Usage: docs/make-screenshot.sh [build folder]   (default: build-debug)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-debug}
cmake --build "$build" --target qor_app_window_screenshot -j2
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/app/qor_app_window_screenshot" docs/window.png
echo "docs/window.png written"
