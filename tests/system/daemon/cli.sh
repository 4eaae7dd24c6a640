# The daemon's command line: version prints, the refused pair, output choices.
. "$(dirname "$0")/lib.sh"

fresh_state
version=$(printf '\n\t\tTovinix version: [2.2.1506]\n\n.')
for args in "-v" "-V" "-v -V" "-V -v -d 5"; do
    # shellcheck disable=SC2086
    out=$("$TOVINIX" $args; echo "status $?")
    check "$args prints the version and exits 0" [ "$out" = "${version%.}status 0" ]
done
check "a version print starts no daemon" [ -z "$(daemon_pids)" ]
check "a version print writes no PID file" [ ! -e "$PID_FILE" ]

for args in "-f -k" "-v -f -k" "-k -V -f -p 0"; do
    rm -f /tmp/Tovinix_*.log
    # shellcheck disable=SC2086
    out=$("$TOVINIX" $args; echo "status $?")
    check "$args exits 1 and prints nothing" [ "$out" = "status 1" ]
    check "$args logs the refused pair" \
        log_has "^${STAMP}<Main> Error: The paramerers 'f' & 'k' can not be set at the same time!\$"
done
check "the refused pair starts no daemon" [ -z "$(daemon_pids)" ]

# -p 1: foreground, every line after the banner on standard output.
fresh_state
start_foreground /tmp/out.p1 -p 1
check "-p 1 reaches the scan loop in the foreground" alive "$FG_PID"
check "-p 1: the started process is the daemon" pid_file_names "$FG_PID"
check "-p 1: standard output line form" has_line "^${STAMP}<Main> Daemon Version: \[2\.2\.1506\] \$" /tmp/out.p1
kill -USR2 "$FG_PID"
check "-p 1: SIGUSR2 is taken by the scan loop" wait_until has_line \
    "^${STAMP}<Main> Receive signal SIGUSR2\. Set bDeviceRemoved true\. \$" /tmp/out.p1
check "-p 1: the daemon lives on after SIGUSR2" alive "$FG_PID"
check "-p 1: no detach" bash -c "! grep -q 'Run process as a background daemon' /tmp/out.p1"
check "-p 1: the log file holds the banner and the settings file's line" \
    only_settings_line_after_banner "$NO_SETTINGS_LINE"
stop_foreground

# Nothing after the settings file's line: output 3 whatever the mask, or a mask of 0.
for args in "-p 3 -d 4294967295" "-p 2 -d 0" "-p 2 -d 0x10"; do
    fresh_state
    # shellcheck disable=SC2086
    check "$args reaches the manager segment" start_silent /tmp/out.silent $args
    check "$args writes nothing to standard output" [ ! -s /tmp/out.silent ]
    check "$args writes nothing after the settings file's line" only_settings_line_after_banner "$NO_SETTINGS_LINE"
    stop_foreground
done

finish
