# Shell helpers for tests that run in the test guest (source it).

# wait_line FILE REGEX [SECONDS]: waits until a line of FILE matches the extended REGEX and
# prints the first such line; fails (with FILE shown) when none came in time (default 10 s).
wait_line() {
    local file=$1 regex=$2 seconds=${3:-10} line
    local end=$((SECONDS + seconds))
    while :; do
        line=$(grep -E -m1 -- "$regex" "$file" 2>/dev/null) && { printf '%s\n' "$line"; return 0; }
        if [ "$SECONDS" -ge "$end" ]; then
            echo "no line matching '$regex' in $file within ${seconds}s; it holds:" >&2
            cat "$file" >&2 2>/dev/null
            return 1
        fi
        sleep 0.05
    done
}

# expect_lines ACTUAL_FILE EXPECTED_TEXT: the file holds exactly these lines.
expect_lines() {
    if ! diff -u <(printf '%s\n' "$2") "$1"; then
        echo "FAIL: $1 differs from the expected lines (above)" >&2
        return 1
    fi
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
