#!/usr/bin/env bash
# scripts/with-displays on Ctrl+C: it ends by SIGINT itself, so that a script running it in a loop
# stops as well (bash goes on after a child that only exits with 130), and leaves no display or
# folder behind. Needs setsid, Xvfb and xauth.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/mup-with-displays-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# A program that notes its launch, then sends SIGINT to its whole process group as the terminal
# does on Ctrl+C.
cat >"$work/program" <<'PROGRAM'
#!/usr/bin/env bash
echo launch >>"$LAUNCHES"
kill -INT -- "-$(cut -d ' ' -f 5 /proc/$$/stat)"
sleep 1
PROGRAM
chmod +x "$work/program"

# Three runs in a loop of a non-interactive script, in a session of its own so that the signal
# reaches nothing of the caller's, with a temporary folder of its own.
mkdir -p "$work/tmp"
setsid -w env LAUNCHES="$work/launches" TMPDIR="$work/tmp" MUP_DISPLAYS=1 \
    bash -c 'for run in 1 2 3; do "$1" "$2"; done' loop "$root/scripts/with-displays" "$work/program" \
    >"$work/out" 2>&1
launched="$(wc -l <"$work/launches")"
[ "$launched" -eq 1 ] || fail "the loop went on after Ctrl+C: $launched launches"
[ -z "$(ls -A "$work/tmp")" ] || fail "left $(ls "$work/tmp") behind"

if [ "$failures" -ne 0 ]; then
    echo "--- its output:" >&2
    cat "$work/out" >&2
    exit 1
fi
echo "with-displays: all cases passed"
