#!/usr/bin/env bash
# The emulator CTest runs the Windows tests through: a Windows program under
# Wine in the build tree's own prefix (booted when missing), with a home of its
# own, so that no run, by ./dev or by hand, boots ~/.wine or writes into the
# user's home.
#
#   run-windows-program.sh PREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/environment.sh"

use_wine_prefix "$1"
shift
unset DISPLAY
prepare_wine_prefix 60
exec wine "$@"
