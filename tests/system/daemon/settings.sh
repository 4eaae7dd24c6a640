# The settings file's general keys over the defaults, and the command line over both.
. "$(dirname "$0")/lib.sh"

full_ini='[TovinixL.ini]
DebugEnableBits		5
ShowDebugPosition	2
DeviceNums		1
BaudRate		9600
ResolX		1024
ResolY		768
[String]
SerialPath		/dev/ttyS3
UinputPath		/dev/uinput

[Device_No.0]
Physical_Address
SupportPoints			10
[EndOfDevice]

[EndOfFile]'

# name | settings file ("" none) | options | expected dump: mask, output, serial, uinput, resolution
cases=(
    "defaults|-|-d 5 -p 1|5|1|/dev/ttyS0|/dev/input/uinput|-1|-1"
    "file over defaults, -p over the file|full|-p 1|5|1|/dev/ttyS3|/dev/uinput|1024|768"
    "options over the file|full|-p 1 -d 7 -r /dev/ttyUSB0 -u /dev/input/uinput2|7|1|/dev/ttyUSB0|/dev/input/uinput2|1024|768"
    "the file alone keeps the daemon in the foreground|one|-|5|1|/dev/ttyS0|/dev/input/uinput|-1|-1"
    "a wrong header keeps the defaults|wrong|-d 5 -p 1|5|1|/dev/ttyS0|/dev/input/uinput|-1|-1"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name file options mask output serial uinput resx resy <<<"$c"
    fresh_state
    case "$file" in
        full) printf '%s' "$full_ini" >"$SETTINGS" ;;
        one) printf '[TovinixL.ini]\nDebugEnableBits 5\nShowDebugPosition 1\n[String]\n[EndOfFile]' >"$SETTINGS" ;;
        wrong) printf '[Wrong]\nDebugEnableBits 7\nShowDebugPosition 2\n' >"$SETTINGS" ;;
    esac
    [ "$options" = - ] && options=
    # shellcheck disable=SC2086
    if ! start_foreground /tmp/out.case $options; then
        fail "$name: the daemon did not reach its scan loop"
        cat /tmp/out.case
        stop_foreground
        continue
    fi
    out=/tmp/out.case
    check "$name: mask and output" has_line "<Param> DebugMode\[$mask\], ShowDebugPosition\[$output\] \$" $out
    check "$name: serial path" has_line "<Param> SerialPath = $serial \$" $out
    check "$name: uinput path" has_line "<Param> UinputPath = $uinput \$" $out
    check "$name: resolution" has_line "<Param> ResolX\[$resx\], ResolY\[$resy\] \$" $out
    # The file is read with the start-up output: its lines go to the log file.
    if [ "$file" = wrong ]; then
        check "$name: says so" log_has "<Main> \[E\] Found invalid \.ini file: \[Wrong\], set to default\.: "
    elif [ "$file" != - ]; then
        check "$name: reads the file" log_has "<Main> File: read - /etc/TovinixL\.ini\$"
    fi
    stop_foreground
done

# ShowDebugPosition 3 in the file: nothing after the banner; an option -p 1 overrides it.
fresh_state
printf '[TovinixL.ini]\nDebugEnableBits ffffffff\nShowDebugPosition 3\n[String]\n[EndOfFile]' >"$SETTINGS"
check "output 3 from the file: the daemon runs in the foreground up to its manager segment" \
    start_silent /tmp/out.three
check "output 3 from the file: nothing on standard output" [ ! -s /tmp/out.three ]
check "output 3 from the file: nothing after the settings file's line" \
    only_settings_line_after_banner "<Main> File: read - /etc/TovinixL\.ini"
stop_foreground
check "-p 1 overrides output 3 of the file" start_foreground /tmp/out.three -p 1
check "-p 1 over output 3: lines on standard output" has_line '<Main> Daemon Version: \[2\.2\.1506\] $' /tmp/out.three
stop_foreground

finish
