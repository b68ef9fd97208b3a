#!/usr/bin/env bash
# Runs the full-text benchmark with recoll beside our engine: installs recoll's indexer and query
# tool, its Python module (the peer's engine in one process) and pdftotext (which recoll reads
# PDFs with) when missing, builds bench_fulltext and runs it. Extra arguments go to the benchmark
# (e.g. --benchmark_filter=Query, or Real for the real corpus). Sizes: VELMORA_BENCH_FILES,
# VELMORA_BENCH_QUERY_DOCS; the real corpus: VELMORA_BENCH_REAL; the corpora and indexes are kept
# in VELMORA_BENCH_DIR between runs.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v recollindex >/dev/null 2>&1 || need+=(recollcmd)
/usr/bin/python3 -c 'import recoll.recoll' >/dev/null 2>&1 || need+=(python3-recoll)
command -v pdftotext >/dev/null 2>&1 || need+=(poppler-utils)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

BUILD=${BUILD:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_fulltext -j "${JOBS:-4}"
exec "$BUILD/bin/bench_fulltext" "$@"
