#!/bin/sh
# Usage: tools/ui_probe/update_goldens.sh [BUILD_DIR [JOBS]]   (or: ninja -C build ui_probe_goldens)
#
# Rewrites the golden transcript of every ui_probe scenario (tests/tools/ui_probe/*.scn) with
# the probe as built, JOBS at a time (default 3), and lists the scenarios that failed to run.
#
# Check the changed goldens with `git diff tests/tools/ui_probe/golden` before committing them:
# each must be right, not only different.
set -u
case "${1:-}" in -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
jobs=${2:-3}
probe="$build/tools/ui_probe/ui_probe"
dir="$here/tests/tools/ui_probe"
[ -x "$probe" ] || { echo "update_goldens: no $probe (build the ui_probe target first)" >&2; exit 2; }
failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
ls "$dir"/*.scn | xargs -P "$jobs" -I{} sh -c \
  '"$0" --golden "$1" --update "$2" >/dev/null 2>&1 || echo "$2" >>"$3"' "$probe" "$dir/golden" {} "$failed"
if [ -s "$failed" ]; then
  echo "update_goldens: these scenarios failed (run one by hand to see why):" >&2
  sort "$failed" >&2
  exit 1
fi
echo "update_goldens: $(ls "$dir"/*.scn | wc -l) goldens written"
