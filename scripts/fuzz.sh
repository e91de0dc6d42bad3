#!/usr/bin/env bash
# Builds every libFuzzer target of tests/fuzz/ (the fuzz preset: clang, ASan
# and UBSan) into build/fuzz and runs each in turn for the given number of
# seconds (default 60), one at a time, on a working copy of its seed corpus
# in build/fuzz/corpus/<target>. New inputs the fuzzer finds stay there;
# nothing is added to the repository. Crashing inputs land in
# build/fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$top/build/fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$top"/tests/fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzz.cpp}")
  done
fi
for target in "${targets[@]}"; do
  [[ -f $top/tests/fuzz/${target}_fuzz.cpp ]] || { echo "Unknown fuzz target: $target" >&2; exit 2; }
done

"$top/scripts/setup.sh"
"$top/scripts/build.sh" fuzz >/dev/null

# Prints "<target>: <runs> runs in <s> s, cov <n>, ft <n>, corpus <n>, <result>".
summarise() {
  local target=$1 log=$2 status=$3
  local runs cov ft corp result
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  # The last status line ("#N ... cov: C ft: F corp: K/..") holds the totals.
  local last
  last=$(grep -E '^#[0-9]+' "$log" | tail -n1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  if ((status == 0)); then
    result=ok
  else
    local artifact
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n1)
    result="FAILED (exit $status${artifact:+, input $artifact}, log $log)"
  fi
  printf '%s: %s runs in %s s, cov %s, ft %s, corpus %s, %s\n' \
    "$target" "${runs:-?}" "$seconds" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
}

summary=()
failed=0
for target in "${targets[@]}"; do
  corpus=$out/corpus/$target
  artifacts=$out/artifacts/$target/
  log=$out/$target.log
  mkdir -p "$corpus" "$artifacts"
  cp "$top/tests/fuzz/corpus/$target"/* "$corpus"/
  echo "Fuzzing $target for $seconds s"
  status=0
  "$out/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1 || status=$?
  ((status == 0)) || { failed=1; tail -n 40 "$log" >&2; }
  summary+=("$(summarise "$target" "$log" "$status")")
done

printf '%s\n' "${summary[@]}"
exit "$failed"
