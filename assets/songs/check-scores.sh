#!/bin/sh
# Converts every score listed in songs.tsv with abc2midi and fails on anything it prints beyond its
# version banner and "writing MIDI file": abc2midi exits 0 on warnings, so its output is the only signal.
# Usage: check-scores.sh [output-dir]   (MIDI files are kept there when given, else in a temporary dir)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-}
if [ -z "$out" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
status=0
count=0
# songs.tsv: number, name, title, composer, record (tab separated, one header line)
names=$(tail -n +2 "$here/songs.tsv" | cut -f2)
for name in $names; do
  count=$((count + 1))
  abc="$here/$name.abc"
  if [ ! -f "$abc" ]; then
    echo "FAIL $name: missing $name.abc"
    status=1
    continue
  fi
  log=$(abc2midi "$abc" -o "$out/$name.mid" 2>&1 || echo "abc2midi exit status $?")
  extra=$(printf '%s\n' "$log" | grep -v -e '^[0-9.]* [A-Za-z]* [0-9]* [0-9]* abc2midi$' -e '^writing MIDI file' || true)
  if [ -n "$extra" ] || [ ! -s "$out/$name.mid" ]; then
    echo "FAIL $name:"
    printf '%s\n' "$extra" | sed 's/^/    /'
    status=1
  else
    echo "ok   $name"
  fi
done
echo "$count scores checked"
exit $status
