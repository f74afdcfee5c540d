#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each in turn
# for the given seconds (default 600).
#
# Seeds: the shipped files (packaging/config.ini, the skin's INI files,
# skins/defMacro.dat) and fuzz/corpus/<target>/, which holds the tests'
# fixtures and every input that once found a fault. New inputs go to
# build-fuzz/corpus/<target>/, never into the repository. Exits non-zero on
# the first crash, hang, leak or undefined behaviour; the input is left in
# build-fuzz/ as crash-*, timeout-*, leak-* or oom-*.
#   ./fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini macro_file skin_ini report_descriptor key_names decimal)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON -DVELMORA_CORE_ONLY=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j2 --target velmora_fuzzers

shipped=build-fuzz/seeds/shipped
mkdir -p "$shipped"
cp packaging/config.ini skins/*.ini skins/defMacro.dat "$shipped"/

for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  log=build-fuzz/fuzz_$target.log
  mkdir -p "$work"
  echo "== fuzz_$target: ${seconds}s"
  rc=0
  (cd build-fuzz && ./fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=./ \
    "corpus/$target" "../fuzz/corpus/$target" seeds/shipped) >"$log" 2>&1 || rc=$?
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==ERROR|SUMMARY|runtime error|Test unit written" "$log" || true
  if [ "$rc" -ne 0 ]; then
    echo "fuzz_$target found a fault (exit $rc); see $log"
    exit 1
  fi
done
