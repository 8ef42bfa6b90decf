# The Wine environment of every run of this project: the service scripts, the
# end-to-end run and the emulator CTest runs the Windows tests through all
# source this file.
#
#   use_wine_prefix PREFIX       exports the environment for a prefix of the run's own
#   boot_wine_prefix             makes the home, and boots the prefix when it is new
#   keep_wine_server SECONDS     keeps its server running between programs
#   prepare_wine_prefix SECONDS  all of it, and Wine's services started; one caller at a time

# Wine's menu builder writes menu entries, file associations and their folders
# into the home folder, and the prefix links its user folders to the home's:
# a home of the prefix's own, beside it, keeps the user's untouched, and the
# menu builder is off besides. Gecko and Mono are neither needed nor offered.
use_wine_prefix() {
    local prefix=$1
    local home="$prefix-home"
    export WINEPREFIX="$prefix" WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
    export XDG_CACHE_HOME="$home/.cache"
}

# Waits for the boot's server to end: services created right after a boot
# were lost otherwise.
boot_wine_prefix() {
    mkdir -p "$HOME"
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    wineboot -i </dev/null
    wineserver -w
}

# The server stays up to SECONDS after the last program ends, not for ever, so
# that even a run killed outright, whose traps never run, leaves none behind
# for long. Detached from our output: a server holding a pipe would keep its
# reader waiting. A server already running keeps its own time.
keep_wine_server() {
    wineserver -p"$1" </dev/null >/dev/null 2>&1 || true
}

# Boots the prefix when it is new and starts its server and Wine's own
# services, away from our output: started by the first test, they would
# inherit CTest's pipe and keep it waiting while the server runs. Callers
# side by side take turns; the server and services must not hold the turn.
prepare_wine_prefix() {
    local seconds=$1
    (
        flock 9
        boot_wine_prefix >/dev/null 2>&1 9>&-
        keep_wine_server "$seconds" 9>&-
        wine wineboot </dev/null >/dev/null 2>&1 9>&-
    ) 9>"$WINEPREFIX.lock"
}
