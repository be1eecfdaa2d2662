#!/usr/bin/env bash
# A farm of headless clients on one machine, the way quickstart runs them: writes the sample game
# with N ticked accounts in qvconfig.ini, starts the local test server and `quickstart --start`
# (offscreen, clients headless, the start screen already seen), all pinned to the given cores,
# and reports how long until every client is in the world, then each client's memory from
# /proc/PID/smaps_rollup (private: what it does not share with the others).
#
# Usage: bench/client_farm.sh [--clients N] [--cores N] [--delay S] [--limit S] [--build DIR]
#   --clients N  clients (and ticked accounts), 1..12; default 12 (the client's instance slots)
#   --cores N    pin everything to cores 0..N-1 (taskset); default 2
#   --delay S    quickstart's delay between two starts; default 0
#   --limit S    give up after S seconds; default 120
#   --build DIR  the build tree with online, quickstart, samplegame and testpeer; default build
set -euo pipefail

clients=12 cores=2 delay=0 limit=120 build=build
while [ $# -gt 0 ]; do
  case $1 in
    --clients) clients=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n 2,13p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "client_farm: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
if ! [[ $clients =~ ^[0-9]+$ ]] || [ "$clients" -lt 1 ] || [ "$clients" -gt 12 ]; then
  echo "client_farm: --clients takes 1..12" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
for p in online quickstart tools/samplegame/samplegame tools/testpeer/testpeer; do
  [ -x "$build/$p" ] || { echo "client_farm: $build/$p is not built" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/client_farm.XXXXXX")
game=$work/game
mkdir -p "$game" "$work/keys"
pin=(taskset -c "0-$((cores - 1))")
peer_pid="" starter_pid=""
cleanup() {
  # The starter first, or its watch pass starts the ended clients again.
  [ -n "$starter_pid" ] && kill "$starter_pid" 2>/dev/null && wait "$starter_pid" 2>/dev/null || true
  pkill -f "^$game/online" 2>/dev/null || true
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"${pin[@]}" "$build/tools/testpeer/testpeer" --scenario - >"$work/peer.port" 2>"$work/peer.log" &
peer_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(head -n1 "$work/peer.port" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "client_farm: the test server did not start" >&2; exit 1; }
"$build/tools/samplegame/samplegame" --port "$port" "$game" >/dev/null
cp "$build/online" "$build/quickstart" "$game/"
for _ in $(seq 1 "$clients"); do
  printf '[setting]\r\nauto_login=1\r\nusername=player1\r\npassword=sample\r\nprotect_password=2468\r\n'
  printf 'line=1\r\ncharnum=1\r\nauto_attack=0\r\nbind_pid=0\r\n'
done >"$game/qvconfig.ini"

start=$(date +%s.%N)
QT_QPA_PLATFORM=offscreen QV_BACKEND=headless QV_TEST_START_SHOWN=1 XDG_CONFIG_HOME=$work/keys \
  "${pin[@]}" "$game/quickstart" --dir "$game" --start --delay "$delay" >"$work/farm.log" 2>&1 &
starter_pid=$!
reached=0
while :; do
  reached=$(grep -c "online: scene 1 entered" "$work/farm.log" || true)
  [ "$reached" -ge "$clients" ] && break
  if awk -v s="$start" -v l="$limit" -v n="$(date +%s.%N)" 'BEGIN{exit !(n - s > l)}'; then
    echo "client_farm: $reached of $clients clients in the world after ${limit}s" >&2
    exit 1
  fi
  sleep 0.2
done
end=$(date +%s.%N)
echo "client_farm: $clients clients on $cores cores in the world after $(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.1f", b - a}') s"

# Each client's memory once all are in; the sum of the private parts is what the farm costs.
total=0
for pid in $(pgrep -f "^$game/online"); do
  read -r rss priv < <(awk '/^Rss:/{r=$2} /^Private_(Clean|Dirty):/{p+=$2} END{print r, p}' "/proc/$pid/smaps_rollup")
  awk -v p="$pid" -v r="$rss" -v q="$priv" 'BEGIN{printf "client_farm: pid %s rss %.1f MB private %.1f MB\n", p, r / 1024, q / 1024}'
  total=$((total + priv))
done
awk -v t="$total" 'BEGIN{printf "client_farm: private memory of all clients %.1f MB\n", t / 1024}'
