#!/usr/bin/env bash
# Long fuzzing of every loader of outside bytes: tools/fuzz-long.sh [EXECS_PER_TARGET] [WORKERS] [TARGET...]
# Builds the fuzz preset, then runs each target (default: every build/fuzz/bin/fuzz_*) in libFuzzer's fork
# mode on WORKERS processes (default: every core) until it has run EXECS_PER_TARGET inputs (default 10^7).
# Each target keeps its corpus in build/fuzz-corpus/<target>/ (outside the tracked files, grown run after
# run) and is seeded from fuzz/corpus/<target>/. A finding lands in build/fuzz-findings/<target>/; replay
# it with build/fuzz/bin/<target> <file>. Prints, per target, the inputs run, the coverage (edges and
# features, as libFuzzer counts them) and the findings, and exits 1 when there was one.
set -euo pipefail
cd "$(dirname "$0")/.."
execs=${1:-10000000}
workers=${2:-$(nproc)}
shift $(( $# < 2 ? $# : 2 ))

cmake --preset fuzz > build-fuzz-configure.log 2>&1 || { cat build-fuzz-configure.log; exit 1; }
rm -f build-fuzz-configure.log
cmake --build --preset fuzz -j "$workers" --target vk_fuzzers

# The loaders read and write their inputs as files: a memory file system keeps that from being the cost.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build/fuzz/bin/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

status=0
summary=()
for name in "${targets[@]}"; do
  corpus=build/fuzz-corpus/$name
  findings=build/fuzz-findings/$name
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  log=build/fuzz-findings/$name.log
  echo "fuzz: $name, $execs inputs on $workers workers"
  start=$(date +%s)
  if ! "build/fuzz/bin/$name" -fork="$workers" -runs="$execs" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" > "$log" 2>&1; then
    status=1
  fi
  seconds=$(( $(date +%s) - start ))
  # The fork mode's progress lines: "#<runs>: cov: <edges> ft: <features> corp: <n> ...". The inputs run
  # come from the last; the coverage from one pass over the corpus the run left, as the fork mode reports
  # each job's before it merges.
  runs=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 | sed -nE 's/^#([0-9]+): .*/\1/p' || true)
  inited=$("build/fuzz/bin/$name" -runs=0 "$corpus" 2>&1 | grep -E 'INITED' | tail -n 1 || true)
  cov=$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' <<< "$inited")
  ft=$(sed -nE 's/.* ft: ([0-9]+) .*/\1/p' <<< "$inited")
  corp=$(sed -nE 's/.* corp: ([0-9]+)\/.*/\1/p' <<< "$inited")
  found=$(find "$findings" -type f | wc -l)
  [ "$found" -gt 0 ] && status=1
  summary+=("$(printf '%-20s %12s %8s %8s %8s %8s %7ss' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
    "${corp:-?}" "$found" "$seconds")")
  if [ "$status" -ne 0 ]; then tail -n 40 "$log"; fi
done

printf '\n%-20s %12s %8s %8s %8s %8s %8s\n' target inputs edges features corpus findings time
printf '%s\n' "${summary[@]}"
exit $status
