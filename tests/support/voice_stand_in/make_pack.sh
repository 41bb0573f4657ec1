#!/usr/bin/env bash
# Lays out a complete offline voice pack for Linux under ROOT/tts, with the stand-in program as
# tts/piper/piper.
#
#   make_pack.sh ROOT STAND_IN [MODEL ...] [--config-json JSON]
#
# Each MODEL (default: en_US-amy-medium) gets tts/models/MODEL.onnx and MODEL.onnx.json; the
# latter holds JSON (default {}), whose "stand_in" object tells the stand-in what to do.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 ROOT STAND_IN [MODEL ...] [--config-json JSON]" >&2
  exit 2
fi
root=$1
stand_in=$2
shift 2

models=()
config_json='{}'
while [[ $# -gt 0 ]]; do
  case "$1" in
    --config-json)
      [[ $# -ge 2 ]] || { echo "--config-json needs a value" >&2; exit 2; }
      config_json=$2
      shift 2
      ;;
    *)
      models+=("$1")
      shift
      ;;
  esac
done
[[ ${#models[@]} -gt 0 ]] || models=(en_US-amy-medium)

piper="$root/tts/piper"
mkdir -p "$piper/espeak-ng-data" "$root/tts/models"
install -m 0755 "$stand_in" "$piper/piper"
for lib in libonnxruntime.so.1.14.1 libpiper_phonemize.so.1 libespeak-ng.so.1; do
  printf 'placeholder runtime library\n' >"$piper/$lib"
done
printf 'placeholder diacritics model\n' >"$piper/libtashkeel_model.ort"
printf 'placeholder phoneme data\n' >"$piper/espeak-ng-data/phontab"
for model in "${models[@]}"; do
  printf 'placeholder voice model\n' >"$root/tts/models/$model.onnx"
  printf '%s\n' "$config_json" >"$root/tts/models/$model.onnx.json"
done
