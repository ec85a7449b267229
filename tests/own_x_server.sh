# Sourced by the tests that open real windows. in_own_x_server SCREEN SCRIPT ARGS...
# runs the calling script again under a virtual X server of its own (SCREEN as
# xvfb-run's -screen takes it, e.g. 1600x900x24) and returns at once inside it.
# xvfb-run -a alone races when tests start X servers at once: two take the
# same number and one reaches the other's server without its cookie. The
# search for a free number therefore starts at a random one.
in_own_x_server() {
    [ -n "${PB_OWN_X_SERVER:-}" ] && return 0
    export PB_OWN_X_SERVER=1
    local screen="$1"
    shift
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 $screen" "$@"
}
