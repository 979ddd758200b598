#!/usr/bin/env bash
# Makes the four sample recordings: the same two sentences spoken by espeak-ng in German,
# Spanish, Italian and French, encoded by lame as 16 kHz mono MP3 (32 kbit/s, about 5 s each).
# Usage: samples/make-samples.sh [output folder]   (default: the folder of this script)
set -euo pipefail
out=${1:-$(dirname "$0")}
for tool in espeak-ng lame; do
  command -v "$tool" >/dev/null || { echo "make-samples: $tool is not installed" >&2; exit 1; }
done

# "Good morning, the weather is very nice today. This afternoon we are going to the park together."
declare -A text=(
  [german]="Guten Morgen, heute ist das Wetter sehr schön. Am Nachmittag gehen wir zusammen in den Park."
  [spanish]="Buenos días, hoy hace muy buen tiempo. Por la tarde vamos juntos al parque."
  [italian]="Buongiorno, oggi il tempo è molto bello. Nel pomeriggio andiamo insieme al parco."
  [french]="Bonjour, aujourd'hui il fait très beau. Cet après-midi, nous allons ensemble au parc."
)
declare -A voice=([german]=de [spanish]=es [italian]=it [french]=fr)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for name in german spanish italian french; do
  espeak-ng -v "${voice[$name]}" -w "$work/$name.wav" "${text[$name]}"
  lame --quiet -m m --resample 16 -b 32 "$work/$name.wav" "$out/$name.mp3"
  echo "$out/$name.mp3: $(stat -c %s "$out/$name.mp3") bytes"
done
