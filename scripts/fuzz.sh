#!/usr/bin/env bash
# Builds every libFuzzer target (with ASan and UBSan) into build-fuzz/ and
# runs each in turn for the given number of seconds (default 60), one at a
# time, on a working copy of its seed corpus in build-fuzz/corpus/<target>.
# New inputs the fuzzer finds stay there; nothing is added to the repository.
# Crashing inputs land in build-fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$top/build-fuzz

# Only the sources each target needs, so a half-written file elsewhere in
# src/ never stops the fuzzers.
declare -A sources=(
  [url_extract]="src/address/url_extract.cpp src/address/url_check.cpp src/text/unicode.cpp src/text/utf8.cpp"
  [line_reader]="src/process/stream_decoder.cpp src/process/line_splitter.cpp src/process/line_reader.cpp src/text/unicode.cpp src/text/utf8.cpp"
  [format_table_reader]="src/jobs/format_table_reader.cpp src/text/unicode.cpp src/text/utf8.cpp"
)
targets=("$@")
((${#targets[@]})) || targets=(url_extract line_reader format_table_reader)

"$top/scripts/setup.sh"
mkdir -p "$out"

build() {
  local target=$1 src
  local files=("$top/tests/fuzz/${target}_fuzz.cpp")
  for src in ${sources[$target]}; do files+=("$top/$src"); done
  echo "Building $target"
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I "$top/src" \
    "${files[@]}" -lutf8proc -o "$out/${target}_fuzz"
}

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

for target in "${targets[@]}"; do
  [[ -n ${sources[$target]:-} ]] || { echo "Unknown fuzz target: $target" >&2; exit 2; }
  build "$target"
done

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
  "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1 || status=$?
  ((status == 0)) || { failed=1; tail -n 40 "$log" >&2; }
  summary+=("$(summarise "$target" "$log" "$status")")
done

printf '%s\n' "${summary[@]}"
exit "$failed"
