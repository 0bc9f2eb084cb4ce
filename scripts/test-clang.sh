#!/usr/bin/env bash
# Builds everything with clang (warnings as errors) and runs all tests: the build beside g++'s,
# and the one with shared libraries (the suites that use only the installed headers, the examples
# and the tool run against them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang
cmake --preset clang
cmake --build --preset clang
ctest --preset clang
