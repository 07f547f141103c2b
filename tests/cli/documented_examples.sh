#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every tavik-cli example of the README and of the manual page as it is written, in an
# empty home of its own, and checks that it does what its text says: ends well and writes the
# files it names. A playing example plays on SDL's disk driver and is stopped with Ctrl-C once it
# has shown its first text, as a user would, which must end it with 130.
#
#   documented_examples.sh TAVIK_CLI SOURCE_DIR
set -uo pipefail

cli=$1
source=$2
bin=$(dirname "$cli")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# The examples: the README's indented command lines, then the manual page's bold ones with the
# roff escapes undone. A trailing comment is not part of a command.
examples() {
    grep -E '^    (echo .*\| )?tavik-cli' "$source/README.md" | sed -E 's/^    //; s/ +#.*$//'
    grep -E '^\.B .*tavik\\-cli' "$source/data/man/tavik-cli.1" \
        | sed -E 's/^\.B //; s/\\-/-/g; s/\\\(dq/"/g'
}

# What the examples presume is there: a book, a copy on paper; the shipped lists are where the
# build put them rather than under /usr/share.
# Each example runs in a folder of its own, as a user would try it; the history and the
# settings are the one home's.
printf 'THE QUICK BROWN FOX\nJUMPS OVER THE LAZY DOG\n' >"$home/book.txt"
printf 'KMRSU AKMRS\n' >"$home/copy.txt"

failed=0
count=0
while IFS= read -r example; do
    count=$((count + 1))
    work=$home/example-$count
    mkdir "$work" && cp "$home/book.txt" "$home/copy.txt" "$work/"
    command=${example//\/usr\/share\/tavik\//$bin/}
    # Only the program built here is called, whatever PATH holds.
    command=${command//tavik-cli/$cli}
    plays=0 shows=0
    case " $command " in *" --play "*) plays=1 ;; esac
    case " $command " in *" --show "*) shows=1 ;; esac
    (
        cd "$work" || exit 99
        export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
        export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
        if [ "$plays" -eq 1 ]; then
            # Job control gives the run a process group of its own to signal.
            set -m
            bash -c "$command" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
            pid=$!
            # Stopped once it has shown something (or, showing nothing, after three seconds),
            # and after half a minute at most.
            for ((tenths = 0; tenths < 300; tenths += 2)); do
                sleep 0.2
                if [ "$shows" -eq 1 ]; then
                    [ -s "$work/out.txt" ] && break
                elif [ "$tenths" -ge 30 ]; then
                    break
                fi
            done
            kill -INT -- "-$pid"
            wait "$pid"
        else
            bash -c "$command" </dev/null >"$work/out.txt" 2>"$work/err.txt"
        fi
    )
    status=$?
    expected=0
    [ "$plays" -eq 1 ] && expected=130
    problem=
    if [ "$status" -ne "$expected" ]; then
        problem="exit status $status, not $expected"
    else
        # Every file the example names (an argument with an extension, or a redirection) is
        # there and not empty afterwards.
        for word in $example; do
            case "$word" in
                *.wav | *.mp3 | *.ogg | *.lrc | *.json | *.csv)
                    [ -s "$work/$word" ] || problem="$problem $word is missing or empty;"
                    ;;
            esac
        done
    fi
    if [ -z "$problem" ] && [ "$example" = "tavik-cli --help" ]; then
        grep -q -- '--play' "$work/out.txt" || problem="the help does not name --play"
    fi
    # What is shown is written to standard output as it is sent.
    if [ "$shows" -eq 1 ] && [ ! -s "$work/out.txt" ]; then
        problem="$problem nothing was shown;"
    fi
    if [ -n "$problem" ]; then
        echo "FAILED: $example: $problem"
        sed 's/^/    /' "$work/err.txt"
        failed=1
    else
        echo "ok: $example"
    fi
done < <(examples)

# Both documents have examples, and every one was found.
if [ "$count" -lt 2 ]; then
    echo "FAILED: no examples were found"
    failed=1
fi
exit "$failed"
