#!/usr/bin/env bash
# The engine's libraries call nothing of the client or the tools: every function an engine
# object needs from outside the engine is a system library's or comes through a hook the client
# installs. The listed calls file names upward calls still allowed (none are: it stays empty);
# the check fails on a call not listed, and on a listed one that is gone. It also fails on a weak
# reference of the engine that the engine does not define: such a name reads as absent in a
# program without the client and silently turns a feature off (a hook is the way up).
# Usage: engine_calls.sh <nm> <listed calls file> <engine libs, comma-separated> <higher libs, comma-separated>
set -euo pipefail
if [ "${1:-}" = "--help" ]; then sed -n 2,8p "$0" | sed 's/^# \{0,1\}//'; exit 0; fi
nm=$1 listed=$2
IFS=, read -r -a engine <<< "$3"
IFS=, read -r -a higher <<< "$4"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$nm" -C --undefined-only "${engine[@]}" | awk '$1 == "U" { $1 = ""; sub(/^ /, ""); print }' | sort -u > "$tmp/needed"
# Weak references, leaving out the run time's own (reserved names, pthread_*).
"$nm" -C --undefined-only "${engine[@]}" | awk '$1 == "w" || $1 == "v" { $1 = ""; sub(/^ /, ""); print }' |
  grep -v -e '^_' -e '^pthread_' | sort -u > "$tmp/weak" || true
"$nm" -C --defined-only "${engine[@]}" | awk 'NF >= 3 { $1 = $2 = ""; sub(/^  /, ""); print }' | sort -u > "$tmp/engine"
"$nm" -C --defined-only "${higher[@]}" | awk 'NF >= 3 { $1 = $2 = ""; sub(/^  /, ""); print }' | sort -u > "$tmp/higher"
comm -23 "$tmp/needed" "$tmp/engine" | comm -12 - "$tmp/higher" > "$tmp/upward"
grep -v '^#' "$listed" | grep -v '^$' | sort -u > "$tmp/listed" || true
status=0
if comm -23 "$tmp/upward" "$tmp/listed" | grep -q .; then
  echo "engine objects call the client or the tools (install a hook instead):"
  comm -23 "$tmp/upward" "$tmp/listed" | sed 's/^/  /'
  status=1
fi
if comm -13 "$tmp/upward" "$tmp/listed" | grep -q .; then
  echo "no longer called from the engine (take them off $listed):"
  comm -13 "$tmp/upward" "$tmp/listed" | sed 's/^/  /'
  status=1
fi
if comm -23 "$tmp/weak" "$tmp/engine" | grep -q .; then
  echo "engine objects refer weakly to names the engine does not define (install a hook instead):"
  comm -23 "$tmp/weak" "$tmp/engine" | sed 's/^/  /'
  status=1
fi
[ $status -eq 0 ] && echo "the engine makes $(wc -l < "$tmp/upward") listed upward calls and no other"
exit $status
