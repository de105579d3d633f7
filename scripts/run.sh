#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvanta against the built-in demo marketplace.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
if [ "$(id -u)" = 0 ]; then
  # Chromium refuses to start its sandbox as root; only then is it switched off.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$here/build/bin/orvanta" --demo "$@"
fi
exec "$here/build/bin/orvanta" --demo "$@"
