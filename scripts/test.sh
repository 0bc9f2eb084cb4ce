#!/usr/bin/env bash
# Builds the project and runs every test (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
