# A daemon's start in the background, its log and PID file, and one daemon at a time.
. "$(dirname "$0")/lib.sh"

line_no() { grep -En -m1 -- "$1" "$2" | cut -d: -f1; }
in_order() {  # file regex...
    local file=$1 at=0 n
    shift
    for re in "$@"; do
        n=$(line_no "$re" "$file")
        [ -n "$n" ] && [ "$n" -gt "$at" ] || { echo "  out of order or missing: $re"; return 1; }
        at=$n
    done
}
last_pid_in_log() { grep -Eo -- "$1" "$(the_log)" | tail -n 1 | grep -Eo '[0-9]+' | tail -n 1; }

# A fresh start: no settings file, no options.
fresh_state
before=$(log_name)
"$TOVINIX"
status=$?
after=$(log_name)
check "the starting process exits 0 after the detach" [ "$status" -eq 0 ]
wait_until log_has 'Loop in endless scan'
log=$(the_log)
check "the log file is named after the start hour" [ "$log" = "$before" -o "$log" = "$after" ]
check "the log lines come in order" in_order "$log" \
    "^${STAMP}<Main> \$" \
    "^			(Mon|Tue|Wed|Thu|Fri|Sat|Sun) " \
    "^${STAMP}<Main> \[E\] Failed to open the file: /etc/TovinixL.ini, set parameter to default\.: No such file or directory\$" \
    "^${STAMP}<Main> Daemon Version: \[2\.2\.1506\]\$" \
    "^${STAMP}<Main> Run process as a background daemon\$" \
    "^${STAMP}<Main> Loop in endless scan\$"
check "one daemon runs" one_daemon
first=$(daemon_pids)
check "the PID file holds the background pid in 10 bytes" pid_file_names "$first"
check "the log file is 0644" [ "$(stat -c %a "$log")" = 644 ]

# A second start leaves the first running.
"$TOVINIX"
check "a second start detaches with 0" [ $? -eq 0 ]
check "the second start sees the first" wait_until log_has "<Main> Another daemon pid\($first\) is running\$"
second=$(last_pid_in_log '<Main> Current PID = [0-9]+$')
check "the second start ends" wait_until gone "$second"
check "the first daemon still runs" alive "$first"
check "the PID file still names the first" pid_file_names "$first"

# -f replaces it.
"$TOVINIX" -f
check "-f logs the replacement" wait_until log_has \
    "<Main> Daemon pid\($first\) was killed, keep executing new driver with pid\([0-9]+\)\$"
third=$(last_pid_in_log 'keep executing new driver with pid\([0-9]+\)')
check "-f: the old daemon is gone" wait_until gone "$first"
check "-f: the new daemon records its pid" wait_until pid_file_names "$third"
two_scan_loops() { [ "$(count_lines 'Loop in endless scan' "$log")" -eq 2 ]; }
check "-f: the new daemon reaches its scan loop" wait_until two_scan_loops
check "-f: one daemon runs, the new one" [ "$(daemon_pids)" = "$third" ]

# -k stops it and exits 0 (in the foreground, so that the status is the daemon's own).
out=$("$TOVINIX" -k -p 1; echo "status $?")
check "-k exits 0" [ "${out##*status }" = 0 ]
check "-k says what it killed" grep -Eq "<Main> Daemon pid\($third\) was killed\. \$" <<<"$out"
check "-k: no daemon is left" wait_until gone "$third"
out=$("$TOVINIX" -k -p 1; echo "status $?")
check "-k with no daemon running exits 0" [ "${out##*status }" = 0 ]
check "-k with no daemon running starts none" [ -z "$(daemon_pids)" ]

# The name in the PID file decides: a program named Tovinix counts, one named TovinixU does not.
fresh_state
mkdir -p /tmp/names
cp "$(command -v sleep)" /tmp/names/Tovinix
cp "$(command -v sleep)" /tmp/names/TovinixU
/tmp/names/Tovinix 600 &
sleeper=$!
pid_record "$sleeper" >"$PID_FILE"
out=$("$TOVINIX" -p 1; echo "status $?")
check "a process named Tovinix counts as running" grep -q "Another daemon pid($sleeper) is running" <<<"$out"
check "the new start gives way with 0" [ "${out#*is running }" = $'\n\n\t Tovinix is under processing. \n\nstatus 0' ]
check "the running one is left alone" alive "$sleeper"
out=$("$TOVINIX" -k -p 1; echo "status $?")
check "-k stops the process named Tovinix" wait_until gone "$sleeper"
wait "$sleeper" 2>/dev/null

/tmp/names/TovinixU 600 &
sleeper=$!
pid_record "$sleeper" >"$PID_FILE"
check "a process named TovinixU does not count" start_foreground /tmp/out.u -p 1
check "TovinixU is not killed" alive "$sleeper"
check "the new daemon took the PID file" pid_file_names "$FG_PID"
stop_foreground
out=$("$TOVINIX" -k -p 1 -d 0; echo "status $?")  # the PID file names a dead daemon now
check "-k with a dead daemon in the PID file exits 0" [ "$out" = "status 0" ]
check "and leaves TovinixU alone" alive "$sleeper"
kill "$sleeper"
wait "$sleeper" 2>/dev/null

# Pids that address process groups or init are never signalled: this script would die.
for pid in 0 -1 1; do
    printf '%s \0\0\0\0\0\0\0' "$pid" | head -c 10 >"$PID_FILE"
    out=$("$TOVINIX" -k -p 1 -d 0; echo "status $?")
    check "-k with pid $pid in the PID file exits 0 and kills nothing" [ "$out" = "status 0" ]
done

# Symlinks planted at the PID file's and the log file's paths: their targets stay untouched.
fresh_state
echo keep-pid >/tmp/pid_target
echo keep-log >/tmp/log_target
planted=$(log_name)
ln -s /tmp/pid_target "$PID_FILE"
ln -s /tmp/log_target "$planted"
start_foreground /tmp/out.links -p 2
check "symlinks: the daemon runs" alive "$FG_PID"
check "symlinks: the PID file's target is untouched" [ "$(cat /tmp/pid_target)" = keep-pid ]
check "symlinks: the log file's target is untouched" [ "$(cat /tmp/log_target)" = keep-log ]
check "symlinks: the PID file became the daemon's own" bash -c "[ ! -L '$PID_FILE' ] && [ -f '$PID_FILE' ]"
check "symlinks: the PID file names the daemon" pid_file_names "$FG_PID"
if [ "$(log_name)" = "$planted" ]; then
    check "symlinks: the log symlink was replaced by a file of its own" bash -c "[ ! -L '$planted' ] && [ -f '$planted' ]"
fi
stop_foreground

finish
