#!/bin/bash
# Runs a test program in the environment every test runs in, however started:
# the private home, D-Bus session and keyring of run_with_keyring.sh, with the
# settings inside that home, a credential target and configuration of no real
# installation, and offscreen windows (a run given its own -platform sees that).
# TESSALINE_TEST_ENVIRONMENT marks it: a test program started without it runs
# itself again through this script.
set -euo pipefail

export TESSALINE_TEST_ENVIRONMENT=1
export QT_QPA_PLATFORM=offscreen
export TESSALINE_CREDENTIAL_TARGET=KorvantaTessaline/test
# Unset, the settings and state folders fall under the private home.
unset XDG_CONFIG_HOME XDG_STATE_HOME TESSALINE_CONFIG_DIR
exec "$(dirname "$0")/run_with_keyring.sh" "$@"
