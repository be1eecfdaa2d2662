#!/bin/sh
# Usage: tools/ui_probe/list_unclean.sh [--write] [--goldens] [BUILD_DIR [JOBS]]
#
# Runs every ui_probe scenario (tests/tools/ui_probe/*.scn) with the probe as built, JOBS at a
# time (default 3), and lists the windows that still have findings of the visibility check, each
# with its number of distinct findings. With --write the list becomes the rows of
# tools/ui_probe/windows_being_mended.h (a row with a "// kept: reason" comment stays whatever the
# run finds) and the probe is built again, so the runs pass while those windows are mended.
# With --goldens the goldens as they stand are read instead of running the scenarios (right after
# update_goldens.sh, which runs them all). The real-window road (window/road_player_window.scn,
# which needs an X server: tests/tools/road_window_x11_test.cpp runs it) is read from its golden.
set -u
write=0
goldens=0
while :; do
  case "${1:-}" in
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --write) write=1; shift ;;
    --goldens) goldens=1; shift ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
jobs=${2:-3}
probe="$build/tools/ui_probe/ui_probe"
dir="$here/tests/tools/ui_probe"
header="$here/tools/ui_probe/windows_being_mended.h"
[ -x "$probe" ] || { echo "list_unclean: no $probe (build the ui_probe target first)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A run that fails for its findings still prints its whole transcript; one that cannot run is said.
if [ "$goldens" -eq 1 ]; then
  for f in "$dir"/*.scn; do
    n=$(basename "$f" .scn)
    cp "$dir/golden/$n.txt" "$out/$n.out" 2>/dev/null || echo "$f (no golden)" >>"$out/failed"
  done
else
  ls "$dir"/*.scn | xargs -P "$jobs" -I{} sh -c \
    'n=$(basename "$2" .scn); "$0" "$2" >"$1/$n.out" 2>"$1/$n.err"; [ $? -le 1 ] || echo "$2" >>"$1/failed"' \
    "$probe" "$out" {}
fi
if [ -s "$out/failed" ]; then
  echo "list_unclean: these scenarios did not run to their end (run one by hand to see why):" >&2
  sort "$out/failed" >&2
  exit 1
fi
cp "$dir/window/golden/road_player_window.txt" "$out/road_player_window.window.out" 2>/dev/null
# The summary at each run's end (and each `check clean`) lists every finding, one a line, its window
# before the first ": "; a finding is counted once per window by its rule and text (the words before
# " at ").
awk '
  /^== visibility: / || /^== clean, / { on = 1; next }
  /^== / { on = 0 }
  on && index($0, ": ") > 0 {
    w = substr($0, 1, index($0, ": ") - 1)
    # Only a window names a finding (texts of no window, names in the world and the HUD, fail no
    # run; the log lines of the client follow the summary in the output of a run).
    if (w !~ /^(menu [0-9]+|window |tooltip$)/) next
    f = $0; sub(/ at .*/, "", f); sub(/ \[[^]]*\]$/, "", f)
    if (!((w, f) in seen)) { seen[w, f] = 1; count[w]++ }
  }
  END { for (w in count) printf "%d\t%s\n", count[w], w }
' "$out"/*.out >"$out/found" || { echo "list_unclean: cannot read the findings" >&2; exit 2; }
sort -k2 "$out/found" >"$out/unclean"
if [ "$write" -eq 0 ]; then
  cat "$out/unclean"
  echo "list_unclean: $(wc -l <"$out/unclean") windows with findings"
  exit 0
fi
# The header's rows: the kept ones as they stand, then every unclean window not kept.
awk -v list="$out/unclean" '
  BEGIN { while ((getline l < list) > 0) { sub(/^[0-9]+\t/, "", l); unclean[l] = 1 } }
  /\/\/ BEGIN ROWS/ { print; rows = 1; next }
  /\/\/ END ROWS/ {
    n = 0
    for (w in unclean) if (!(w in kept)) names[++n] = w
    for (i = 2; i <= n; i++) { v = names[i]; for (j = i - 1; j >= 1 && names[j] > v; j--) names[j + 1] = names[j]; names[j + 1] = v }
    for (i = 1; i <= n; i++) printf "    \"%s\",\n", names[i]
    print; rows = 0; next
  }
  rows {
    if (index($0, "// kept:") > 0) {
      print
      w = $0; sub(/^[ \t]*"/, "", w); sub(/".*/, "", w); kept[w] = 1
    }
    next
  }
  { print }
' "$header" >"$out/header" && cp "$out/header" "$header"
echo "list_unclean: $(wc -l <"$out/unclean") windows with findings written to $header"
cmake --build "$build" --target ui_probe >/dev/null || { echo "list_unclean: the probe did not build again" >&2; exit 1; }
