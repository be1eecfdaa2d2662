#!/usr/bin/env bash
# Checks that configuring a built tree again changes no command line: the README's two commands
# (tools/run-tests.sh, tools/run-online.sh) share one build tree, and either after the other must
# compile nothing. The first configure of a fresh tree is the one that used to differ (CMake's
# compiler detection and pkg-config results seen only on that run), so CI runs this on the tree
# its first configure just built.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: tools/setup/check-configure-stable.sh BUILD_DIR [CMAKE CONFIGURE ARGUMENTS...]
Configures the already built tree BUILD_DIR again (with the arguments given, as a later run of
either README command would), builds it and fails when the build compiled or linked anything;
the steps and ninja's reasons (-d explain) are printed.
USAGE
  exit 0
fi
if [ $# -lt 1 ]; then
  echo "check-configure-stable: BUILD_DIR missing (see --help)" >&2
  exit 2
fi
cd "$(dirname "$0")/../.."
build_dir=$1
shift
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "check-configure-stable: $build_dir is not a configured Ninja tree" >&2
  exit 2
fi
cmake -S . -B "$build_dir" -G Ninja "$@" > /dev/null
# The tree is built, so a build after the configure must compile and link nothing (the steps
# that run on every build, the check of the globbed source folders and the collection of the
# sources' characters, change nothing when nothing changed). A dry run, `ninja -n`, cannot tell:
# it cannot know what the glob check finds, so it plans the configure the check may call for and
# stops its plan there.
out=$(ninja -C "$build_dir" -d explain 2>&1) || true
steps=$(grep -E '^\[[0-9]+/[0-9]+\] (Building|Linking)' <<<"$out" || true)
if [ -z "$steps" ]; then
  echo "check-configure-stable: configuring $build_dir again leaves nothing to build"
  exit 0
fi
echo "check-configure-stable: configuring $build_dir again made these steps run:" >&2
head -20 <<<"$steps" >&2
grep '^ninja explain' <<<"$out" | head -20 >&2
exit 1
