#!/usr/bin/env bash
# Runs one DOS program under DOSBox, headless, and checks what it printed on
# standard output (byte for byte) and its exit code: a session of one run
# (dosbox_session.sh), then its check (dosbox_check.sh).
#   run_dosbox.sh PROGRAM CONF WORKDIR EXPECTED_TEXT EXPECTED_CODE [ARGS...]
# EXPECTED_TEXT is a text file with LF line ends; the program must print it
# with CR LF line ends.
set -euo pipefail
program=$1 conf=$2 workdir=$3 expected_text=$4 expected_code=$5
shift 5
here=$(dirname "$0")
runs=$(mktemp)
trap 'rm -f "$runs"' EXIT
printf '%s\t%s\n' "$program" "$*" >"$runs"
"$here/dosbox_session.sh" "$conf" "$workdir" "$runs" >/dev/null
"$here/dosbox_check.sh" "$workdir" 1 "$expected_text" "$expected_code"
