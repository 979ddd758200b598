#!/usr/bin/env bash
# Lower folders never include upper ones: json < http < tls < openai < app, cli.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(json http tls openai app cli)
status=0
for i in "${!order[@]}"; do
  dir=${order[$i]}
  [ -d "$dir" ] || continue
  for upper in "${order[@]:$((i + 1))}"; do
    if grep -rnE "#include *[\"<]$upper/" "$dir" 2>/dev/null; then
      echo "layering: $dir/ must not include $upper/"
      status=1
    fi
  done
done
exit $status
