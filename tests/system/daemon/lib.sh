# Helpers for the daemon's guest tests (sourced; runs inside the test guest as root).
set -u
TOVINIX=$TOVINIX_BUILD/daemon/Tovinix
PID_FILE=/tmp/TouchPID
SETTINGS=/etc/TovinixL.ini
STAMP='\[[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}\]-: '
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # description command...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
    stop_daemons
    [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
    echo "all checks passed"
}

# Every program started in the guest is read over 9p, which is slow: the helpers that poll
# use shell builtins only. A read with a time-out on a FIFO nobody writes is the pause.
mkfifo /tmp/.pause 2>/dev/null
exec {PAUSE_FD}<>/tmp/.pause
pause() { read -r -t "$1" -u "$PAUSE_FD" _; return 0; }

# Polls a command for up to 60 s (a sanitizer build in a loaded emulated guest is slow); the
# events come much sooner.
wait_until() {
    local i
    for ((i = 0; i < 1200; i++)); do
        "$@" && return 0
        pause 0.05
    done
    return 1
}

log_name() { printf '/tmp/Tovinix_%(%Y)T.%(%-m)T.%(%-d)T_%(%-H)T.log' -1 -1 -1 -1; }
the_log() {
    local logs=(/tmp/Tovinix_*.log)
    [ -e "${logs[0]}" ] && printf '%s' "${logs[0]}"
}
has_line() {  # regex file: a line of the file matches
    local lines line
    [ -f "$2" ] || return 1
    mapfile -t lines <"$2"
    for line in "${lines[@]}"; do [[ $line =~ $1 ]] && return 0; done
    return 1
}
count_lines() {  # regex file: how many lines match
    local lines line n=0
    [ -f "$2" ] && mapfile -t lines <"$2"
    for line in "${lines[@]}"; do [[ $line =~ $1 ]] && n=$((n + 1)); done
    echo "$n"
}
log_has() { local f; f=$(the_log) && has_line "$1" "$f"; }

alive() {  # a process that exists and is no zombie
    local key value
    while read -r key value _; do
        [ "$key" = State: ] && { [ "$value" != Z ]; return; }
    done 2>/dev/null <"/proc/$1/status"
    return 1
}
gone() { ! alive "$1"; }
daemon_pids() {
    local d comm
    for d in /proc/[0-9]*; do
        read -r comm 2>/dev/null <"$d/comm" || continue
        [ "$comm" = Tovinix ] && alive "${d#/proc/}" && echo "${d#/proc/}"
    done
}
one_daemon() { [ "$(daemon_pids | wc -l)" -eq 1 ]; }

# The PID file's record: the pid, a blank, zero bytes up to 10 bytes.
pid_record() { printf '%d ' "$1"; head -c $((10 - ${#1} - 1)) /dev/zero; }
pid_file_names() {
    local text
    [ -f "$PID_FILE" ] || return 1
    IFS= read -r -d '' text <"$PID_FILE"
    [ "$text" = "$1 " ] && cmp -s "$PID_FILE" <(pid_record "$1")
}

stop_daemons() {
    local pid
    for pid in $(daemon_pids); do kill -KILL "$pid" 2>/dev/null; done
    for pid in $(daemon_pids); do wait_until gone "$pid"; done
    wait 2>/dev/null
}
fresh_state() {
    stop_daemons
    rm -f "$PID_FILE" /tmp/Tovinix_*.log "$SETTINGS" /tmp/out.*
    ipcrm -M 20111005 2>/dev/null
    return 0
}

# Starts the daemon with its standard output in a file; sets FG_PID.
launch() {  # output-file args...
    local out=$1
    shift
    "$TOVINIX" "$@" >"$out" 2>&1 &
    FG_PID=$!
}
# The same in the foreground (-p 1 or 2 among the arguments); waits for its scan loop.
start_foreground() {  # output-file args...
    launch "$@"
    wait_until has_line 'Loop in endless scan' "$1"
}
stop_foreground() {
    kill -KILL "$FG_PID" 2>/dev/null
    wait "$FG_PID" 2>/dev/null
    return 0
}

# The lines of the log file after its banner (the banner's own text spans three lines).
log_lines_after_banner() { grep -E -- "^${STAMP}" "$(the_log)" | tail -n +2; }
# The settings file is read before the options, so its one line goes out with the start-up
# output (the log file); nothing may follow it when the options silence the daemon.
only_settings_line_after_banner() {  # regex of the settings file's line
    local lines
    lines=$(log_lines_after_banner)
    [ "$(wc -l <<<"$lines")" -eq 1 ] && grep -Eq -- "^${STAMP}$1\$" <<<"$lines" || { echo "  after the banner: $lines"; return 1; }
}
NO_SETTINGS_LINE="<Main> \[E\] Failed to open the file: /etc/TovinixL\.ini, set parameter to default\.: No such file or directory"

# The manager segment (key 20111005) that process made.
has_manager_segment() {
    local key id perms size cpid _
    while read -r key id perms size cpid _; do
        [ "$key" = 20111005 ] && [ "$cpid" = "$1" ] && return 0
    done </proc/sysvipc/shm
    return 1
}
# The same for a daemon that writes no lines: waits until it has recorded its pid and made its
# manager segment, the last steps before its scan loop.
start_silent() {  # output-file args...
    launch "$@"
    wait_until pid_file_names "$FG_PID" && wait_until has_manager_segment "$FG_PID"
}

# Runs a command as another local user (nobody), as an attacker on the same machine would.
as_other_user() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
links_of() { stat -c %h "$1"; }
