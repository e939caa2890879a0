# bash completion for ticketgen: options, the modes L and M, common game
# shapes after -g, and file names where a file goes (the output file, and
# the seed file of --random-source, the files --check reads, the wheel's
# file); nothing for the text of --seed-text.
#
#   ticketgen [OPTION...] L|M|-g GAME COUNT FILE
#   ticketgen --decode L|M|-g GAME [TICKET...]
#   ticketgen --encode L|M|-g GAME [DRAW...]
#   ticketgen [-n] [--at-least TIER] --check DRAW L|M|-g GAME [FILE...]
#   ticketgen --wheel NUMBERS|V --guarantee TifP [OPTION...] L|M|-g GAME FILE
#   ticketgen --help | --version

_ticketgen() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local games='6/49 5/42 6/45 6/59 7/35 20/80 5/50+2/12 5/69+1/26 5/70+1/25'
  local all_options='-u --distinct --draws -g --game= -q --quiet --lf
    --random-source= --save-seed= --seed-text= --wheel= --guarantee= --effort= -d --decode --encode
    --check -n --line-number --at-least= -h --help --version --'
  local draw_options='-u --distinct --draws -g --game= -q --quiet --lf
    --random-source= --save-seed= --seed-text= --wheel= --guarantee= --effort= --'
  local wheel_options='--draws -g --game= -q --quiet --lf --random-source= --save-seed=
    --seed-text= --wheel= --guarantee= --effort= --'
  # What the words before the current one say: the value an option waits
  # for, whether options have ended, the form, and how many arguments
  # follow the mode (or the game).
  local expect='' options_done=0 decode=0 check=0 checking=0 wheel=0 alone=0 optioned=0 mode=0 after_mode=0
  local i word letters
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == = && -n $expect ]]; then
      continue  # --game = VALUE, as bash splits --game=VALUE
    elif [[ -n $expect ]]; then
      [[ $expect == game ]] && mode=1
      expect=''
      continue
    fi
    if ((!options_done)); then
      case $word in
        --) options_done=1; continue ;;
        --game) expect=game; optioned=1; continue ;;
        --random-source | --save-seed) expect=source; optioned=1; continue ;;
        --seed-text) expect=text; optioned=1; continue ;;
        --game=*) mode=1; optioned=1; continue ;;
        --random-source=* | --save-seed=*) optioned=1; continue ;;
        --decode | --encode) decode=1; optioned=1; continue ;;
        --check) expect=draw; decode=1; check=1; optioned=1; continue ;;
        --check=*) decode=1; check=1; optioned=1; continue ;;
        --at-least) expect=tier; checking=1; optioned=1; continue ;;
        --at-least=* | --line-number) checking=1; optioned=1; continue ;;
        --wheel | --guarantee | --effort) expect=value; wheel=1; optioned=1; continue ;;
        --wheel=* | --guarantee=* | --effort=*) wheel=1; optioned=1; continue ;;
        --help | --version) alone=1; continue ;;
        --?*) optioned=1; continue ;;
        -?*)
          optioned=1
          letters=${word#-}
          while [[ -n $letters ]]; do
            case ${letters:0:1} in
              d) decode=1 ;;
              h) alone=1 ;;
              n) checking=1 ;;
              g) if [[ -n ${letters:1} ]]; then mode=1; else expect=game; fi; break ;;
            esac
            letters=${letters:1}
          done
          continue
          ;;
        *) options_done=1 ;;
      esac
    fi
    if ((mode)); then ((after_mode++)); else mode=1; fi
  done

  local words='' files=0 prefix=''
  if [[ $cur == = && -n $expect ]]; then
    cur=''
  fi
  if [[ $expect == game ]]; then
    words=$games
  elif [[ $expect == source ]]; then
    files=1
  elif ((!options_done)) && [[ $cur == --game=* ]]; then
    prefix=--game= words=$games
  elif ((!options_done)) && [[ $cur == --random-source=* ]]; then
    prefix=--random-source= files=1
  elif ((!options_done)) && [[ $cur == --save-seed=* ]]; then
    prefix=--save-seed= files=1
  elif ((alone)); then
    return 0
  elif ((!options_done)) && [[ $cur == -* ]]; then
    if ((check)); then
      words='-g --game= -n --line-number --at-least= --'
    elif ((checking)); then
      words='--check -g --game= -n --line-number --at-least= --'
    elif ((decode)); then
      words='-g --game= --'
    elif ((wheel)); then
      words=$wheel_options
    elif ((optioned)); then
      words=$draw_options
    else
      words=$all_options
    fi
  elif [[ $expect == draw || $expect == text || $expect == tier || $expect == value ]]; then
    return 0
  elif ((!mode)); then
    words='L M'
  elif ((check)); then
    files=1
  elif ((wheel)); then
    ((after_mode == 0)) && files=1
  elif ((!decode && after_mode == 1)); then
    files=1
  fi

  cur=${cur#"$prefix"}
  if ((files)); then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  fi
  if [[ -n $prefix ]]; then
    COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
  fi
  if [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}
complete -F _ticketgen ticketgen
