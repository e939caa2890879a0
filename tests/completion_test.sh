#!/usr/bin/env bash
# The shell completions, as installed: `cmake --install BUILD` into a scratch
# prefix, then SHELL (bash, zsh or fish) loads the completion from there the
# way it does for a user and completes a table of command lines in a folder
# with the files 'a b.txt', alpha.txt and dir/. Exit status 77 (skipped)
# when SHELL is not installed.
#
#   completion_test.sh SHELL BUILD
set -euo pipefail
shell=$1 build=$2
command -v "$shell" >/dev/null || { echo "$shell is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
share=$scratch/prefix/share
# As for a user, the program is on the path (fish loads a completion only
# for a command it finds).
export PATH=$scratch/prefix/bin:$PATH
mkdir -p "$scratch/work/dir"
touch "$scratch/work/a b.txt" "$scratch/work/alpha.txt"
cd "$scratch/work"

# Each prints the candidates for the last word of the line $1, one a line.
bash_candidates() {
  # bash-completion's loader finds the file by the command's name, as for a
  # user; without bash-completion, the file is read directly.
  local loader=/usr/share/bash-completion/bash_completion
  XDG_DATA_DIRS=$share LINE=$1 bash --norc --noprofile -c '
    if [[ -r '"$loader"' ]]; then
      source '"$loader"'
      __load_completion ticketgen || _completion_loader ticketgen
    else
      source "$XDG_DATA_DIRS/bash-completion/completions/ticketgen"
    fi
    [[ $(complete -p ticketgen) == "complete -F _ticketgen ticketgen" ]] ||
      { echo "not loaded: $(complete -p ticketgen 2>&1)"; exit 1; }
    # The words as bash splits them, "=" a word of its own.
    read -ra COMP_WORDS <<<"${LINE//=/ = }"
    [[ $LINE != *" " ]] || COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$LINE COMP_POINT=${#LINE}
    _ticketgen ticketgen "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"'
}
zsh_candidates() {
  # An interactive zsh on a pseudo-terminal: compinit finds _ticketgen in
  # fpath by its #compdef line and a Tab runs it; compadd, wrapped, writes
  # each candidate to a file, and the Tab's widget writes the end mark once
  # the completion is done.
  local out=$scratch/zsh.out mark=$scratch/zsh.done
  rm -f "$mark"
  : >"$out"
  OUT=$out MARK=$mark FPATH_DIR=$share/zsh/vendor-completions LINE=$1 zsh -f -c '
    zmodload zsh/zpty
    zpty z zsh -f -i
    zpty -w z "fpath=(${(q)FPATH_DIR} \$fpath); autoload -Uz compinit; compinit -u -D"
    zpty -w z "compadd() { local -a c; builtin compadd -A c \"\$@\"; print -rl -- \$c >>${(q)OUT}; builtin compadd \"\$@\"; }"
    zpty -w z "marked() { _main_complete; print -r done >${(q)MARK}; }; zle -C marked complete-word marked; bindkey \"^I\" marked"
    zpty -w -n z "$LINE"$'"'"'\t'"'"'
    for i in {1..600}; do [[ -e $MARK ]] && break; sleep 0.1; done
    zpty -d z
    [[ -e $MARK ]]' || { echo "zsh: the completion did not end"; return 1; }
  cat "$out"
}
fish_candidates() {
  # fish loads completions from $XDG_DATA_DIRS/fish/vendor_completions.d by
  # the command's name (not with --no-config, which loads none); a home of
  # its own keeps the user's configuration out.
  HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_DATA_DIRS=$share \
    fish -c 'complete -C"$argv[1]"' "$1" | cut -f1
}

# The candidates as one sorted line: shells differ in how they show a
# folder (dir/), a blank (a\ b.txt), an option that takes a value (--game=)
# and the value of --game=... (with or without the option), which are
# all made alike here.
normal() {
  sed -e 's/\\\(.\)/\1/g' -e 's,/$,,' -e 's/=$//' -e 's/^--game=//' -e 's/^--random-source=//' -e 's/^--save-seed=//' |
    grep -v '^$' | LC_ALL=C sort -u | paste -sd ' ' || true
}

all_options='-- --at-least --check --decode --distinct --draws --effort --encode --game --guarantee --help --lf --line-number --quiet --random-source --save-seed --seed-text --version --wheel -d -g -h -n -q -u'
draw_options='-- --distinct --draws --effort --game --guarantee --lf --quiet --random-source --save-seed --seed-text --wheel -g -q -u'
wheel_options='-- --draws --effort --game --guarantee --lf --quiet --random-source --save-seed --seed-text --wheel -g -q'
files='a b.txt alpha.txt dir'
# The line typed, then the candidates expected for its last word.
cases=(
  'ticketgen '                  'L M'
  'ticketgen -'                 "$all_options"
  'ticketgen --d'               '--decode --distinct --draws'
  'ticketgen --e'               '--effort --encode'
  'ticketgen --encode -'        '-- --game -g'
  'ticketgen --check '          ''
  'ticketgen --check=1,2 L '    "$files"
  'ticketgen --check=1 -g 6/49 al' 'alpha.txt'
  'ticketgen --check=1 -'       '-- --at-least --game --line-number -g -n'
  'ticketgen -n -'              '-- --at-least --check --game --line-number -g -n'
  'ticketgen --at-least '       ''
  'ticketgen --at-least 4 --check 1 L ' "$files"
  'ticketgen -q -'              "$draw_options"
  'ticketgen --decode -'        '-- --game -g'
  'ticketgen -d '               'L M'
  'ticketgen -g 5'              '5/42 5/50+2/12 5/69+1/26 5/70+1/25'
  'ticketgen -ug 6'             '6/45 6/49 6/59'
  'ticketgen --game=2'          '20/80'
  'ticketgen L '                ''
  'ticketgen L 5 '              "$files"
  'ticketgen -g 6/49 5 al'      'alpha.txt'
  'ticketgen -- L 9 '           "$files"
  'ticketgen --random-source '  "$files"
  'ticketgen --random-source=d' 'dir'
  'ticketgen --save-seed '      "$files"
  'ticketgen --save-seed=d'     'dir'
  'ticketgen --seed-text '      ''
  'ticketgen --seed-text x L 5 ' "$files"
  'ticketgen -d L '             ''
  'ticketgen --decode L 5 '     ''
  'ticketgen -g6/49 1 f '       ''
  'ticketgen --help '           ''
  'ticketgen --w'               '--wheel'
  'ticketgen --wheel '          ''
  'ticketgen --guarantee='      ''
  'ticketgen --effort '         ''
  'ticketgen --wheel 12 -'      "$wheel_options"
  'ticketgen --wheel=12 --guarantee 3if4 -q -' "$wheel_options"
  'ticketgen --wheel 12 --guarantee=3if4 '   'L M'
  'ticketgen --wheel=12 --guarantee=3if4 L ' "$files"
  'ticketgen --wheel 9 --guarantee 3if4 -g 6/49 al' 'alpha.txt'
  'ticketgen -g 6/49 --wheel 9 --guarantee 2if3 ' "$files"
  'ticketgen --wheel 9 --guarantee 3if4 M f '  ''
)
failed=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  line=${cases[i]} expected=${cases[i + 1]}
  got=$("${shell}_candidates" "$line" | normal)
  if [[ $got == "$expected" ]]; then
    printf 'ok    %-30s %s\n' "'$line'" "$got"
  else
    printf 'FAIL  %-30s %s\n      expected %s\n' "'$line'" "$got" "$expected"
    failed=1
  fi
done
exit $failed
