#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders a week of Koch lessons with tavik-cli: day 1 practises the first two characters of
# the learning order (K M), and each day adds the next one, as you would once you copy 90 % of
# a day's groups right. Each day is one audio file to listen to away from the computer, with an
# answer key beside it to check what you wrote down:
#
#   day1.mp3 day1.txt   K M
#   day2.mp3 day2.txt   K M R
#   ...
#   day7.mp3 day7.txt   K M R S U A P T
#
# Usage: week-of-lessons.sh [FOLDER [TAVIK-CLI OPTIONS...]]
#   FOLDER      where the lessons go (default: tavik-week)
#   options     given to every run, after the script's own: --tone 700, --group 4, --cues 0 ...
# The environment may set FIRST (characters on day 1, 2 to 37), WPM (character speed, 20),
# MINUTES (length of a lesson, 5), FORMAT (wav, flac, ogg, opus or mp3) and TAVIK_CLI (the
# program, tavik-cli from PATH). Your saved settings apply to everything else.
set -eu

folder=${1:-tavik-week}
[ $# -gt 0 ] && shift
cli=${TAVIK_CLI:-tavik-cli}
first=${FIRST:-2}
wpm=${WPM:-20}
minutes=${MINUTES:-5}
format=${FORMAT:-mp3}

mkdir -p "$folder"
day=1
while [ "$day" -le 7 ]; do
    characters=$((first + day - 1))
    # A fixed seed per day: rendering the week again gives the same lessons.
    "$cli" --learn "$characters" --wpm "$wpm" --time-limit "$minutes" --seed "$day" --quiet \
        --out "$folder/day$day.$format" --key "$folder/day$day.txt" --force \
        --title "Tavik, day $day: $characters characters" "$@" </dev/null
    echo "day $day: $characters characters, $folder/day$day.$format"
    day=$((day + 1))
done
