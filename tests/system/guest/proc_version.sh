# In the guest: /proc/version reads exactly the text given to run-guest.
set -eu
expected=$1
actual=$(cat /proc/version)
if [ "$actual" != "$expected" ]; then
    echo "FAIL: /proc/version is '$actual', expected '$expected'"
    exit 1
fi
# Only that one file is replaced: the rest of /proc is the guest's own.
grep -q '^MemTotal:' /proc/meminfo
echo "PASS: /proc/version replaced"
