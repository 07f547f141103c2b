#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every tavik-cli example of the README, of the manual page and of the shipped examples'
# README (data/examples/, with the week-of-lessons script) as it is written, in an empty home of
# its own, and checks that it does what its text says: ends well and writes the files it names;
# an answer key that the examples ship is the one the example writes. A playing example plays on SDL's disk driver and is stopped with Ctrl-C once it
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
    grep -E '^    ([A-Z]+=[^ ]+ )*(tavik-cli|sh week-of-lessons.sh)' "$source/data/examples/README.md" \
        | sed -E 's/^    //'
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
    # The shipped examples, but for the answer key that an example writes afresh.
    find "$source/data/examples" -maxdepth 1 -type f ! -name 'answer-key.*' -exec cp {} "$work/" \;
    command=${example//\/usr\/share\/tavik\//$bin/}
    # Only the program built here is called, whatever PATH holds.
    command=${command//tavik-cli/$cli}
    command=${command//sh week-of-lessons.sh/TAVIK_CLI=$cli sh week-of-lessons.sh}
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
                    # Split into chapters, a file is there as its first numbered one.
                    chapter=${word%.*}-001.${word##*.}
                    [ -s "$work/$word" ] || [ -s "$work/$chapter" ] ||
                        problem="$problem $word is missing or empty;"
                    if [ -f "$source/data/examples/$word" ] &&
                        ! cmp -s "$source/data/examples/$word" "$work/$word"; then
                        problem="$problem $word differs from data/examples/$word;"
                    fi
                    ;;
            esac
        done
        # The week of lessons: seven days, each an audio file and its answer key, the key of
        # day N in the first N+1 characters of the learning order (K M R S U A P T).
        if [[ "$example" == *week-of-lessons.sh* ]]; then
            folder=$(sed -E 's/.*week-of-lessons\.sh ?//; s/ .*//' <<<"$example")
            format=$(sed -nE 's/.*FORMAT=([a-z0-9]+).*/\1/p' <<<"$example")
            folder=$work/${folder:-tavik-week}
            order=KMRSUAPT
            for day in 1 2 3 4 5 6 7; do
                [ -s "$folder/day$day.${format:-mp3}" ] || problem="$problem day $day has no sound;"
                [ -s "$folder/day$day.txt" ] || problem="$problem day $day has no key;"
                # The key's first line is the run's note (seed and settings), not a text.
                if grep -v '^# tavik run: ' "$folder/day$day.txt" |
                    grep -q "[^${order:0:$((day + 1))}]"; then
                    problem="$problem day $day sends more than ${order:0:$((day + 1))};"
                fi
            done
        fi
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
