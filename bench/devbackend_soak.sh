#!/usr/bin/env bash
# Holds the local backend under 8 connections of mixed select and insert load
# for 60 s (or $1 s) on loopback, and fails on any error or memory growth.
# Run by hand: it is not part of the test suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target bench_devbackend
exec build/release/bench/bench_devbackend --soak="${1:-60}"
