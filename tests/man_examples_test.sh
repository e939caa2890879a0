#!/usr/bin/env bash
# The manual page's EXAMPLES, run in order in a scratch folder as a reader
# would type them, with the built ticketgen first on the path. What a command
# prints is taken as a terminal shows it (a carriage return before a line
# feed vanishes, one inside a line starts it again, as the counter does).
# Output that does not depend on the draw must be what the manual shows, byte
# for byte; output that does must have its shape: as many lines (or, where
# the manual shows '...', at least the lines around it, with something left
# out), each with the digits and blanks where the manual has them, every
# ticket number or draw in the range of its game; and every command's lines
# end as its rule below says. Every command must exit with status 0 and
# print nothing on standard error.
#
#   man_examples_test.sh MANUAL TICKETGEN [EMULATOR...]
set -euo pipefail
manual=$1 program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2

# How each command's output is checked, for the commands that draw or that
# end their lines in CR LF; any other command must print LF lines that are
# exactly what the manual shows. A rule is the line ends (crlf or lf), the
# kind (exact; tickets GAME, each line a ticket number; draws GAME, each line
# a draw; checked GAME, lines of --check), then the command as the manual
# shows it.
rules() {
  cat <<'RULES'
crlf exact            $ ticketgen L 6 tickets.txt; echo
crlf tickets 6/49     $ cat tickets.txt
lf   tickets 5/42     $ tr -d '\r' < thousand.txt | sort -n | head -3
lf   tickets 6/49     $ ticketgen --lf L 5 - | sort -n
lf   tickets 6/49     $ ticketgen --lf L 1000000000 - | head -n 1
crlf exact            $ ticketgen -q --random-source=/dev/zero L 4 -
crlf exact            $ ticketgen -q --seed-text='2026-12-19: 4 8 15 16 23 42' L 3 -
crlf exact            $ ticketgen -q --random-source=seed.bin L 3 -
lf   draws 6/49       $ ticketgen --decode L < tickets.txt
lf   checked 6/49     $ ticketgen --check "4 8 17 31 45 47" L tickets.txt
lf   draws 6/49       $ ticketgen L 6 - | ticketgen --decode L
crlf exact            $ ticketgen --draws -g 5/50+2/12 5 draws.txt; echo
crlf draws 5/50+2/12  $ cat draws.txt
crlf exact            $ ticketgen --distinct M 1000 syndicate.txt; echo
RULES
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/work"
# The tool as the examples call it: by its name, through the emulator of a
# cross build.
{
  echo '#!/bin/sh'
  printf 'exec'
  printf " '%s'" "$@" "$program"
  echo ' "$@"'
} >"$scratch/bin/ticketgen"
chmod +x "$scratch/bin/ticketgen"

failures=0
fail() {
  printf 'FAILED: %s\n' "$*"
  failures=$((failures + 1))
}

# The literal blocks of EXAMPLES, their mdoc escapes undone; an escape not
# known here is an error, not a guess.
examples=$scratch/examples
awk '/^\.Sh / { inside = ($0 == ".Sh EXAMPLES") } inside && /^\.Ed/ { block = 0; print "\001" }
  inside && block { print } inside && /^\.Bd -literal/ { block = 1 }' "$manual" |
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\&//g' -e 's/\\e/\x02/g' >"$examples"
if grep -n '\\' "$examples"; then
  echo "FAILED: an mdoc escape that this test does not know, in the lines above"
  exit 1
fi
sed -i 's/\x02/\\/g' "$examples"

# The digits and blanks of a line: every run of digits one 9, every run of
# blanks one blank.
shopt -s extglob
shape() {
  local line=${1//+([0-9])/9}
  printf '%s' "${line//+( )/ }"
}

# Fails unless every line of standard input is a ticket number of GAME (1 to
# the product of C(N, K) over its pools, without leading zeros), or a draw of
# it (each pool's numbers ascending, in 1 to N, pools joined by " + "), or,
# for "checked", a line of --check (a draw, ": ", the matches in each pool)
# up to the tier table's blank line.
in_range() {
  local kind=$1 game=$2
  awk -v kind="$kind" -v game="$game" '
    BEGIN {
      pools = split(game, pool, "+")
      range = 1
      for (p = 1; p <= pools; p++) {
        split(pool[p], kn, "/"); k[p] = kn[1]; n[p] = kn[2]
        for (i = 1; i <= k[p]; i++) range = range * (n[p] - k[p] + i) / i
      }
    }
    function draw(text,   parts, p, numbers, count, i) {
      if (split(text, parts, " \\+ ") != pools) return 0
      for (p = 1; p <= pools; p++) {
        count = split(parts[p], numbers, " ")
        if (count != k[p] || parts[p] !~ /^[1-9][0-9]*( [1-9][0-9]*)*$/) return 0
        for (i = 1; i <= count; i++)
          if (numbers[i] + 0 > n[p] || (i > 1 && numbers[i] + 0 <= numbers[i - 1] + 0)) return 0
      }
      return 1
    }
    function matches(text,   counts, p) {
      if (split(text, counts, "+") != pools) return 0
      for (p = 1; p <= pools; p++) if (counts[p] !~ /^[0-9]+$/ || counts[p] + 0 > k[p]) return 0
      return 1
    }
    table { next }
    kind == "checked" && $0 == "" { table = 1; next }
    kind == "tickets" && ($0 !~ /^[1-9][0-9]*$/ || $0 + 0 > range) ||
    kind == "draws" && !draw($0) ||
    kind == "checked" && !(match($0, /: [0-9+]+$/) && draw(substr($0, 1, RSTART - 1)) &&
                           matches(substr($0, RSTART + 2))) {
      print "not of " game ": " $0; bad = 1
    }
    END { exit bad }'
}

# The rules by command: line ends, kind and game.
declare -A rule_of
while IFS= read -r rule; do
  rule_of[${rule#*\$ }]=${rule%%\$ *}
done < <(rules)

# Whether line $2 (printed) is line $3 (the manual's): the same, or, for a
# kind other than exact, of the same shape.
same() {
  [[ $2 == "$3" ]] && return
  [[ $1 != exact && $(shape "$2") == "$(shape "$3")" ]]
}

# Runs one command and checks what it printed against what the manual shows.
check_command() {
  local command=$1 expected=$2 ends=lf kind=exact game=''
  [[ -z ${rule_of[$command]+set} ]] || read -r ends kind game <<<"${rule_of[$command]}"
  printf -- '--- $ %s\n' "$command"
  local before=$failures status=0
  (cd "$scratch/work" && PATH=$scratch/bin:$PATH LC_ALL=C sh -c "$command") \
    >"$scratch/raw" 2>"$scratch/err" || status=$?
  [[ $status == 0 ]] || fail "exit status $status: $command"
  [[ ! -s $scratch/err ]] || fail "printed on standard error: $(<"$scratch/err")"

  local raw got=() want=() line
  raw=$(cat "$scratch/raw"; echo .)
  raw=${raw%.}
  [[ -z $raw || $raw == *$'\n' ]] || fail "its last line has no line end: $command"
  # Line ends, then the lines as a terminal shows them.
  while IFS= read -r line; do
    if [[ $ends == crlf && $line != *$'\r' ]]; then
      fail "a line not ended by CR LF: $command"
    elif [[ $ends == lf && $line == *$'\r' ]]; then
      fail "a line ended by CR LF, not LF: $command"
    fi
    line=${line%$'\r'}
    got+=("${line##*$'\r'}")
  done <<<"${raw%$'\n'}"
  [[ -n $raw ]] || got=()
  [[ -z $expected ]] || mapfile -t want <<<"$expected"

  # With '...', the lines before it begin the output and the lines after it
  # end it, with at least one line left out between them.
  local heads=${#want[@]} tails=0 i
  for i in "${!want[@]}"; do
    if [[ ${want[i]} == ... ]]; then
      heads=$i tails=$((${#want[@]} - i - 1))
      if ((${#got[@]} <= heads + tails)); then
        fail "${#got[@]} lines, no more than the manual shows around '...': $command"
      fi
      break
    fi
  done
  if ((heads == ${#want[@]} && ${#got[@]} != heads)); then
    fail "${#got[@]} lines, where the manual shows $heads: $command"
  elif ((${#got[@]} >= heads + tails)); then
    for ((i = 0; i < heads; i++)); do
      same "$kind" "${got[i]}" "${want[i]}" || fail "line $((i + 1)) is not what the manual shows: $command"
    done
    for ((i = 1; i <= tails; i++)); do
      same "$kind" "${got[-i]}" "${want[-i]}" || fail "line $i from the end is not what the manual shows: $command"
    done
  fi
  if [[ $kind != exact && ${#got[@]} -gt 0 ]]; then
    printf '%s\n' "${got[@]}" | in_range "$kind" "$game" || fail "not in the range of $game: $command"
  fi
  if ((failures > before)); then
    echo "the manual shows:"
    printf '%s\n' "$expected"
    echo "the command printed, as a terminal shows it:"
    printf '%s\n' "${got[@]}"
  fi
}

# Every rule is for a command the manual still has.
for command in "${!rule_of[@]}"; do
  grep -qxF -- "\$ $command" "$examples" || fail "a rule for a command the manual does not have: $command"
done

commands=0 command='' expected=''
flush() {
  if [[ -n $command ]]; then
    check_command "$command" "$expected"
    commands=$((commands + 1))
  fi
  command='' expected=''
}
while IFS= read -r line; do
  if [[ $line == $'\001' ]]; then
    flush
  elif [[ $line == '$ '* ]]; then
    flush
    command=${line#\$ }
  elif [[ -n $command ]]; then
    expected+=${expected:+$'\n'}$line
  else
    fail "a literal line of EXAMPLES that no command printed: $line"
  fi
done <"$examples"
flush

echo "$commands commands of EXAMPLES run, $failures failures"
((commands > 0 && failures == 0))
