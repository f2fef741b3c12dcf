#!/usr/bin/env bash
# Builds and runs the benchmarks against a throwaway server; prints their figures.
source "$(dirname "$0")/lib.sh"

install_packages
build
start_throwaway_cluster
# Each benchmark gets a database of its own: some fill the one they are given with rows of fixed
# ids, which the next one would meet.
for bench in dataset_open startup receipt_accept release_issue timesheet_export shift_record; do
  admin_psql "$PGDIR" "$PORT" postgres -c "CREATE DATABASE zemra_bench_$bench TEMPLATE zemra_template" >/dev/null
  ZEMRA_TEST_TEMPLATE="zemra_bench_$bench" "$BUILD_DIR/bench/bench_$bench"
done
