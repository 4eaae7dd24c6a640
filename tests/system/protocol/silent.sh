# A controller that answers none of the set-up's queries: each is written four times, the texts
# read "UNKNOWN", the EEPROM read fails at its first word, and the set-up still ends in the
# receive loop.
. "$(dirname "$0")/lib.sh"

write_protocol_ini
plug_controller "$RDESC_235" silent=9DC
start_daemon
wait_log "Controller didn't feedback. Device IAP Type = IAP_FW"
wait_log "Type:UNKNOWN, Model:UNKNOWN , Version:UNKNOWN, IAP:1"
expect_outputs 050200000000 030239020000 030239020000 030239020000 030239020000 \
    030144000000 030144000000 030144000000 030144000000 \
    030243000000 030243000000 030243000000 030243000000 050200000000
wait_log "Leave GetEEPROM -1"
wait_log "Entering DevRxLoop"
echo "PASS silent"
