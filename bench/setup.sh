#!/usr/bin/env bash
# Installs Google Benchmark and the peer XML libraries the parse comparison links against.
# Installs only what is missing, so running it again does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh libbenchmark-dev libpugixml-dev libtinyxml2-dev libxml2-dev libexpat1-dev
