#!/usr/bin/env bash
# The layer check must catch an include that runs upwards: a copy of src/ with two planted
# back-includes (a leaf module reaching for the program context, a record reaching for the
# relay) must fail the check, with both named.
set -euo pipefail
repo="$1"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
cp -r "$repo/src" "$copy/src"
sed -i '1a #include "program/Program.h"' "$copy/src/adapter/basHardWare.cpp"
sed -i '1a #include "relay/RelayControl.h"' "$copy/src/model/Settings.h"
status=0
output="$("$repo/scripts/check-layers" "$copy/src" 2>&1)" || status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "expected status 1, got $status"; exit 1; }
grep -q 'adapter/basHardWare.cpp:2: adapter must not include program' <<<"$output"
grep -q 'model/Settings.h:2: model must not include relay' <<<"$output"
