# A controller of no known series has its EEPROM image read word by word and its sum word
# checked. Argument: "good" (the simulator's image with its sum) or "bad" (sum one off).
. "$(dirname "$0")/lib.sh"

image=
if [ "$1" = bad ]; then
    # Words 0 to 62 all 1, then a sum word of 0x55 + 63 + 1.
    for _ in $(seq 63); do image+=0100; done
    image="eeprom=${image}9500"
fi
write_protocol_ini
# shellcheck disable=SC2086
plug_controller "$RDESC_235" type=T1 model=M1 version=V1 $image
start_daemon
wait_log "AllocateSeries: SERIES_UNKNOWN"
reads=()
for i in $(seq 0 63); do reads+=("$(printf '030243%02x0000' "$i")"); done
expect_outputs 050200000000 030239020000 030144000000 030145000000 030146000000 "${reads[@]}" 050200000000
if [ "$1" = bad ]; then
    wait_log "Leave GetEEPROM -1"
    wait_log "GetEEPROM Fail!!"
else
    wait_log " GetEEPROM [62]:"
    wait_log "Leave GetEEPROM 0"
fi
echo "PASS eeprom $1"
