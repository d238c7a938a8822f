#!/usr/bin/env bash
# The idle measurement (bench/common) when the program it measures ends at start, as a broken build
# does: the row is skipped saying so, with the program's status and its last lines, not blamed on
# another instance. The theme editor's idle benchmark runs against stand-ins for the editor.
#   tests/scripts/IdleMeasurementTests.sh <theme_editor_bench>
# Needs python3, Xvfb and xauth.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
benchmark="${1:?usage: IdleMeasurementTests.sh <theme_editor_bench>}"
if [ ! -x "$benchmark" ]; then
    echo "FAILED: $benchmark is not built (build the target theme_editor_bench)" >&2
    exit 1
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/mup-idle-measurement-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Runs the benchmark against a program that prints three lines, one of them not UTF-8, and then
# ends as <ending> says; the row's message must say <expected>, show the last line, and show the
# line that is not UTF-8 with '?' in place of its byte.
check() { # <name> <ending> <expected>
    local name="$1" program="$work/$1" message
    cat >"$program" <<PROGRAM
#!/usr/bin/env bash
echo "opening the window"
printf 'a name: \\xff\\n'
echo "no window for $name" >&2
$2
PROGRAM
    chmod +x "$program"
    MUP_THEME_EDITOR_APP="$program" MUP_DISPLAYS=1 "$root/scripts/with-displays" "$benchmark" \
        --benchmark_filter=EditorIdleProcessorLoad --benchmark_out="$program.json" --benchmark_out_format=json \
        >"$program.out" 2>&1
    if ! message="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["error_message"])' \
        "$program.json" 2>&1)"; then
        fail "$name: no message to read ($message)"
        cat "$program.out" >&2
        return
    fi
    case "$message" in *"$name ended at start $3"*) ;; *) fail "$name: the row says: $message" ;; esac
    case "$message" in *"no window for $name"*) ;; *) fail "$name: its last line is not shown: $message" ;; esac
    case "$message" in *"a name: ?"*) ;; *) fail "$name: its line that is not UTF-8 is not shown so: $message" ;; esac
}

check exits 'exit 3' "with status 3"
check crashes 'kill -SEGV $$' "on signal 11"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "idle measurement: all cases passed"
