#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for the
# given seconds (default 600), as many at once as the machine has cores
# (each fuzzer is one process on one core).
#
# Seeds: the shipped files (packaging/config.ini, the skin's INI files,
# skins/defMacro.dat) and fuzz/corpus/<target>/, which holds the tests'
# fixtures and every input that once found a fault. New inputs go to
# build-fuzz/corpus/<target>/, never into the repository. Exits non-zero if
# any target finds a crash, hang, leak or undefined behaviour; the input is
# left in build-fuzz/ as crash-*, timeout-*, leak-* or oom-*.
#   ./fuzz.sh [seconds] [target...]
#   ./fuzz.sh build          builds the targets only
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini macro_file skin_ini report_descriptor key_names decimal)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON -DVELMORA_CORE_ONLY=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target velmora_fuzzers
[ "$seconds" != build ] || exit 0

shipped=build-fuzz/seeds/shipped
mkdir -p "$shipped"
cp packaging/config.ini skins/*.ini skins/defMacro.dat "$shipped"/

# fuzz_one TARGET: runs it; its log is build-fuzz/fuzz_TARGET.log.
fuzz_one() {
  local target=$1
  mkdir -p "build-fuzz/corpus/$target"
  (cd build-fuzz && exec ./fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=./ \
    "corpus/$target" "../fuzz/corpus/$target" seeds/shipped) >"build-fuzz/fuzz_$target.log" 2>&1
}

# report TARGET RC: the target's summary, and its fault if it found one.
report() {
  local target=$1 rc=$2 log=build-fuzz/fuzz_$1.log
  echo "== fuzz_$target: ${seconds}s"
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==ERROR|SUMMARY|runtime error|Test unit written" "$log" || true
  if [ "$rc" -ne 0 ]; then
    echo "fuzz_$target found a fault (exit $rc); see $log"
    return 1
  fi
}

slots=$(nproc)
declare -A running=()  # pid -> target
failed=0
reap_one() {
  local pid rc=0
  wait -n -p pid "${!running[@]}" || rc=$?
  report "${running[$pid]}" "$rc" || failed=1
  unset "running[$pid]"
}
for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$slots" ]; do reap_one; done
  fuzz_one "$target" &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do reap_one; done
exit "$failed"
