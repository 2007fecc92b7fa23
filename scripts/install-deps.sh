#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (Debian 12), and
# any packages named as arguments.
#   scripts/install-deps.sh [PACKAGE...]         everything for the tests, and PACKAGE...
#   scripts/install-deps.sh --only PACKAGE...    PACKAGE... alone
set -euo pipefail
if [ "${1:-}" = "--only" ]; then
  shift
  packages=("$@")
else
  packages=(cmake g++ make libgtest-dev libbenchmark-dev libzint-dev
            openjdk-17-jdk-headless junit5 libstb-dev nlohmann-json3-dev pkgconf "$@")
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
