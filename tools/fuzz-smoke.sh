#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs them all side by side for a short time:
# tools/fuzz-smoke.sh SECONDS
# Seeds come from fuzz/corpus/<target>/ when present; new inputs go to a scratch folder, not into the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ -f fuzz/CMakeLists.txt ] || { echo "fuzz: no targets yet"; exit 0; }
cmake --preset fuzz > build-fuzz-configure.log 2>&1 || { cat build-fuzz-configure.log; exit 1; }
rm -f build-fuzz-configure.log
# Only the fuzzers: the fuzz build needs nothing else of the tree.
cmake --build --preset fuzz -j "$(nproc)" --target vk_fuzzers
# The loaders read and write their inputs as files: a memory file system keeps that from being the cost.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Side by side: each target still runs its full time, and the smoke costs one target's time, not seven.
names=()
for f in build/fuzz/bin/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  mkdir -p "$scratch/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  "$f" -max_total_time="$seconds" -print_final_stats=0 "$scratch/$name" "${seeds[@]}" > "$scratch/$name.log" 2>&1 &
  echo $! > "$scratch/$name.pid"
  names+=("$name")
done
echo "fuzz: ${names[*]} for ${seconds}s, side by side"
status=0
for name in "${names[@]}"; do
  if ! wait "$(cat "$scratch/$name.pid")"; then
    echo "fuzz: $name found a failure:"
    tail -n 40 "$scratch/$name.log"
    status=1
  fi
done
exit $status
