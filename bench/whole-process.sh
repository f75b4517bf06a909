#!/usr/bin/env bash
# The whole-process figures of bench/README.md, side by side with the bare decode in one run:
#   bench/whole-process.sh BUILD_DIR FILES_DIR CPUS [RUNS]
# FILES_DIR as orvalis-bench-files writes it; CPUS a taskset list (0-4 for five cores).
# Warm: openings back to back. Cold: each after 2 s idle, when freed pages have gone back.
set -euo pipefail
build=$1 files=$2 cpus=$3 runs=${4:-10}
cli="$build/cli/orvalis-cli" bare="$build/bench/orvalis-bare-decode"
measure="measure --target jupiter --time 2024-01-10T22:00 --utc"
pin=(taskset -c "$cpus")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

side_by_side() { # NAME PREPARE COMMAND...
    local name=$1 prepare=$2
    shift 2
    "${pin[@]}" hyperfine -N --style none --runs "$runs" --warmup 1 --prepare "$prepare" \
        --export-json "$out/$name.json" "$@" >/dev/null
    python3 - "$out/$name.json" "$name" <<'PY'
import json, sys, statistics
results = json.load(open(sys.argv[1]))["results"]
def line(r):
    t = sorted(r["times"])
    return f'{statistics.median(t)*1000:7.1f} ms (min {t[0]*1000:.1f}, max {t[-1]*1000:.1f})'
base = statistics.median(results[-1]["times"])
for r in results:
    print(f'{sys.argv[2]:28s} {line(r)}  {statistics.median(r["times"])/base:5.2f} x  {r["command"]}')
PY
}

for kind in png tif jpg fits; do
    file="$files/jupiter-24mp.$kind"
    for temperature in warm cold; do
        prepare=true
        [ "$temperature" = cold ] && prepare='sleep 2'
        side_by_side "$kind-$temperature" "$prepare" "$cli $measure $file" \
            "$cli $measure --jobs 1 $file" "$bare $file"
    done
done
side_by_side start-up true "$cli --version" "$bare --version"
