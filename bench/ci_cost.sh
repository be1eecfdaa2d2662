#!/usr/bin/env bash
# What CI costs: runs .ci/run on a clean clone with the compiler cache off and reports the CPU
# seconds (user + system) and the wall time of each stage (plain build, plain tests, sanitizer
# build, sanitizer tests, fuzz) and of the whole run.
#
# Usage: bench/ci_cost.sh [--cores N] [--rev REV] [--fuzz-budget S] [--keep] [--log FILE]
#   --cores N        pin the run to N cores (taskset -c 0..N-1); default: every core
#   --rev REV        the commit to measure (default HEAD of this checkout)
#   --fuzz-budget S  FUZZ_BUDGET for the run (default: .ci/run's own, 150 s)
#   --keep           keep the clone (its path is printed)
#   --log FILE       where .ci/run's output goes (default: a file in the clone's parent folder)
set -euo pipefail

cores="" rev=HEAD budget="" keep=0 log=""
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --rev) rev=$2; shift 2 ;;
    --fuzz-budget) budget=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --log) log=$2; shift 2 ;;
    -h|--help) sed -n 2,13p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "ci_cost: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done

source_repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ci_cost.XXXXXX")
clone=$work/repo
times_file=$work/stages.txt
: "${log:=$work/ci.log}"
cleanup() { if [ "$keep" -eq 0 ]; then rm -rf "$work"; fi; }
trap cleanup EXIT

git clone -q "$source_repo" "$clone"
git -C "$clone" checkout -q "$(git -C "$source_repo" rev-parse "$rev")"
echo "ci_cost: $(git -C "$clone" log --oneline -1) in $clone"

pin=()
if [ -n "$cores" ]; then
  pin=(taskset -c "0-$((cores - 1))")
fi
env_args=(CCACHE_DISABLE=1 CI=true QV_CI_TIMES="$times_file")
if [ -n "$budget" ]; then env_args+=(FUZZ_BUDGET="$budget"); fi


status=0
env "${env_args[@]}" /usr/bin/time -f "%U %S %e" -o "$work/total.txt" "${pin[@]}" bash "$clone/.ci/run" \
  > "$log" 2>&1 || status=$?


echo "ci_cost: .ci/run exited $status (output in $log)"
printf '%-16s %10s %10s %10s %10s\n' stage "user s" "sys s" "CPU min" "wall"
if [ -s "$times_file" ]; then
  while read -r name user sys wall; do
    awk -v n="$name" -v u="$user" -v s="$sys" -v w="$wall" 'BEGIN {
      printf "%-16s %10.1f %10.1f %10.1f %7dm%02ds\n", n, u, s, (u + s) / 60, w / 60, w % 60 }'
  done < "$times_file"
else
  echo "(this revision's .ci/run does not report its stages)"
fi
read -r tuser tsys twall < <(tail -n 1 "$work/total.txt")
awk -v u="$tuser" -v s="$tsys" -v w="$twall" 'BEGIN {
  printf "%-16s %10.1f %10.1f %10.1f %7dm%02ds\n", "total", u, s, (u + s) / 60, w / 60, w % 60 }'
exit $status
