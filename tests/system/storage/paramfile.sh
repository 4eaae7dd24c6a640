# A front end stores an EEPROM image in four blocks and synchronises: the parameter file has its
# size, table, blocks and checksum; a settings rewrite refreshes its settings blocks; after a
# restart the image and the calibration come back and a touch lands where it did; one changed
# byte makes the whole file count as invalid.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../pipeline/lib.sh"  # touch reports, and report 4 in the descriptor

PARAM=/etc/Tovinix0.param
# Corners, one grid delta (grid point 1: x 3, y 2), the linearization corners, a flag word.
image=(200 210 1800 220 230 1810 1820 1830 0 515)
while [ ${#image[@]} -lt 33 ]; do image+=(0); done
image+=(150 160 1850 170 180 1860 1870 1880)
while [ ${#image[@]} -lt 63 ]; do image+=(0); done
image[58]=1
sum=0x55
for w in "${image[@]}"; do sum=$(((sum + w) & 0xFFFF)); done
image+=($sum)
hex=$(words_hex "${image[@]}")

# Where a touch at raw 1000, 1000 reaches the multi-touch device: "X Y".
touch_lands() {
    read_events "$MULTI" 9 "$R/touch.out"
    touch 0 1 1000 1000
    wait "$READER_PID" || fail "no touch events"
    touch 0 0 1000 1000
    awk '$2 == "ABS_X" { x = $3 } $2 == "ABS_Y" { y = $3 } END { print x, y }' "$R/touch.out"
}

clean_etc
write_ini 1
plug_answering 1 usb-sim-1/input0
start_daemon
wait_log "Entering DevRxLoop" 1 60
{
    echo attach
    for b in 0 1 2 3; do
        echo "request 0323004c0$b${hex:$((b * 64)):64} 030300430$b"
    done
    echo "request 03020043 0302003b"
} | ring store
limit=$((SECONDS + 20))
until [ -f $PARAM ]; do [ $SECONDS -lt $limit ] || fail "no $PARAM"; sleep 0.1; done

expect_eq "file size" 574 "$(stat -c %s $PARAM)"
expect_eq "text and zeros" "566578696c6f20496e632e0000000000" "$(file_hex $PARAM 0 16)"
expect_eq "entry count" 11 "$(file_number $PARAM 24 2 2)"
table=""
for entry in "0 16 208" "1 116 224" "2 20 340" "3 12 360" "4 8 372" "5 128 380" "6 20 508" "7 24 528" \
    "9 12 560" "10 2 572" "0 0 0"; do
    set -- $entry
    table+="$1 $2 $3;"
done
got=""
for i in $(seq 0 10); do
    at=$((32 + 16 * i))
    got+="$(file_number $PARAM $at 2 2) $(file_number $PARAM $((at + 2)) 2 2) $(file_number $PARAM $((at + 8)) 8 8);"
done
expect_eq "block table" "$table" "$got"
expect_eq "EEPROM block" "$hex" "$(file_hex $PARAM 380 128)"
expect_eq "calibration from the image" "${hex:0:32}" "$(file_hex $PARAM 208 16)"
expect_eq "linearization corners" "${hex:132:32}" "$(file_hex $PARAM 224 16)"
expect_eq "bounds block" "240000000000000001000000000000000100000000000000" "$(file_hex $PARAM 528 24)"
expect_eq "zero word" "0000000000000000" "$(file_hex $PARAM 552 8)"
want=$(file_bytes $PARAM 32 542 | awk '{ s += $1 } END { print s + 170 }')
expect_eq "checksum" "$want" "$(file_number $PARAM 16 8 8)"
calibrated=$(touch_lands)
[[ "$calibrated" =~ ^[0-9]+\ [0-9]+$ ]] || fail "no touch position: '$calibrated'"
[ "$calibrated" != "1000 1000" ] || fail "the touch was not calibrated"

# A settings rewrite also writes the hold settings into the parameter file.
echo "attach
request 030a0039000000002a000000 030a0035000000002a000000
request 0302004e 03020045" | ring hold
limit=$((SECONDS + 20))
until [ "$(file_hex $PARAM 372 8)" = 000000002a000000 ]; do
    [ $SECONDS -lt $limit ] || fail "the parameter file keeps the old hold settings"
    sleep 0.1
done
want=$(file_bytes $PARAM 32 542 | awk '{ s += $1 } END { print s + 170 }')
expect_eq "checksum after the refresh" "$want" "$(file_number $PARAM 16 8 8)"
cp $PARAM /tmp/saved.param

check_restored() {
    stop_daemon
    start_daemon
    wait_log "Entering DevRxLoop" 1 60
    wait_log "The calib file: $PARAM opened."
    {
        echo attach
        for b in 0 1 2 3; do echo "request 0303004d0$b 032300440$b${hex:$((b * 64)):64}"; done
        echo "request 03020032 03120031${hex:0:32}"
    } | ring restored
    [ "$(count_log "File checksum is invalid.")" -eq 0 ] || fail "the written file did not pass its checksum"
    cmp -s $PARAM /tmp/saved.param || fail "the parameter file changed over a restart"
    expect_eq "calibrated touch after a restart" "$calibrated" "$(touch_lands)"
}
check_restored

# One changed byte after the header: nothing of the file is taken.
printf '\x55' | dd of=$PARAM bs=1 seek=300 conv=notrunc 2>/dev/null
stop_daemon
start_daemon
wait_log "File checksum is invalid." 1 60
wait_log "Entering DevRxLoop" 1 60
echo "attach
request 03020032 03120031$(words_hex $DEFAULT_CORNERS)" | ring invalid
[ "$(touch_lands)" != "$calibrated" ] || fail "a refused file still calibrates"
stop_daemon
echo "PASS storage paramfile (raw 1000 1000 calibrated to $calibrated)"
