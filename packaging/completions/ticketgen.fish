# fish completion for ticketgen: options, the modes L and M, common game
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

# Prints what the argument being typed is, from the words before it: game,
# source or text (the value of -g, --random-source or --seed-text), draw,
# tier or value (the value of --check, of --at-least, or of a wheel's
# option); before the mode, option (no option yet), draw-option (after an
# option of the main form), decode-option (after --decode), wheel-option
# (after an option of the wheel) or, once options have ended, mode; file,
# or none.
function __ticketgen_argument
    set -l expect
    set -l options_done 0
    set -l decode 0
    set -l check 0
    set -l checking 0
    set -l wheel 0
    set -l alone 0
    set -l optioned 0
    set -l mode 0
    set -l after_mode 0
    for word in (commandline -opc)[2..-1]
        if test -n "$expect"
            test $expect = game; and set mode 1
            set expect
            continue
        end
        if test $options_done = 0
            switch $word
                case --
                    set options_done 1
                    continue
                case --game
                    set expect game
                    set optioned 1
                    continue
                case --random-source --save-seed
                    set expect source
                    set optioned 1
                    continue
                case --seed-text
                    set expect text
                    set optioned 1
                    continue
                case '--game=*'
                    set mode 1
                    set optioned 1
                    continue
                case --decode --encode
                    set decode 1
                    set optioned 1
                    continue
                case --check
                    set expect draw
                    set decode 1
                    set check 1
                    set optioned 1
                    continue
                case '--check=*'
                    set decode 1
                    set check 1
                    set optioned 1
                    continue
                case --at-least
                    set expect tier
                    set checking 1
                    set optioned 1
                    continue
                case '--at-least=*' --line-number
                    set checking 1
                    set optioned 1
                    continue
                case --wheel --guarantee --effort
                    set expect value
                    set wheel 1
                    set optioned 1
                    continue
                case '--wheel=*' '--guarantee=*' '--effort=*'
                    set wheel 1
                    set optioned 1
                    continue
                case --help --version
                    set alone 1
                    continue
                case '--?*'
                    set optioned 1
                    continue
                case '-?*'
                    set optioned 1
                    set -l letters (string sub -s 2 -- $word)
                    while test -n "$letters"
                        switch (string sub -l 1 -- $letters)
                            case d
                                set decode 1
                            case h
                                set alone 1
                            case n
                                set checking 1
                            case g
                                if test (string length -- $letters) -gt 1
                                    set mode 1
                                else
                                    set expect game
                                end
                                break
                        end
                        set letters (string sub -s 2 -- $letters)
                    end
                    continue
                case '*'
                    set options_done 1
            end
        end
        if test $mode = 1
            set after_mode (math $after_mode + 1)
        else
            set mode 1
        end
    end
    if test -n "$expect"
        echo $expect
    else if test $alone = 1
        echo none
    else if test $mode = 0; and test $options_done = 1
        echo mode
    else if test $mode = 0; and test $check = 1
        echo check-option
    else if test $mode = 0; and test $checking = 1
        echo checking-option
    else if test $mode = 0; and test $decode = 1
        echo decode-option
    else if test $mode = 0; and test $wheel = 1
        echo wheel-option
    else if test $mode = 0; and test $optioned = 1
        echo draw-option
    else if test $mode = 0
        echo option
    else if test $check = 1
        echo file
    else if test $wheel = 1; and test $after_mode = 0
        echo file
    else if test $wheel = 1
        echo none
    else if test $decode = 0; and test $after_mode = 1
        echo file
    else
        echo none
    end
end

function __ticketgen_wants
    contains -- (__ticketgen_argument) $argv
end

set -l games 6/49 5/42 6/45 6/59 7/35 20/80 5/50+2/12 5/69+1/26 5/70+1/25
complete -c ticketgen -f -n 'not __ticketgen_wants file source'
complete -c ticketgen -n '__ticketgen_wants file source' -F
complete -c ticketgen -n '__ticketgen_wants game' -a "$games"
complete -c ticketgen -n '__ticketgen_wants option draw-option decode-option check-option checking-option wheel-option mode' -a 'L\t"6 of 49" M\t"5 of 42"'
complete -c ticketgen -n '__ticketgen_wants option draw-option' -s u -l distinct -d 'Draw no ticket twice'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l draws -d 'Write each ticket as the numbers to mark'
complete -c ticketgen -n '__ticketgen_wants option draw-option decode-option check-option checking-option wheel-option' -s g -l game -x -d 'Play another game, as pools K/N joined by +' \
    -a "$games"
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -s q -l quiet -d 'Leave the counter out'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l lf -d 'End lines in LF alone'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l random-source -r -F -d 'Take the seed from a file (never for play)'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l save-seed -r -F -d 'Keep the seed in a new file, to repeat the run'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l seed-text -x -d 'Derive the seed from a text, the same tickets everywhere'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l wheel -x -d 'Write the fewest tickets of these numbers that keep a guarantee'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l guarantee -x -d 'T numbers matched whenever P of the wheel\'s are drawn (TifP)'
complete -c ticketgen -n '__ticketgen_wants option draw-option wheel-option' -l effort -x -d 'The wheel\'s search does N times its default work'
complete -c ticketgen -n '__ticketgen_wants option' -s d -l decode -d 'Print the draw of each ticket'
complete -c ticketgen -n '__ticketgen_wants option' -l encode -d 'Print the ticket of each draw'
complete -c ticketgen -n '__ticketgen_wants option checking-option' -l check -x -d 'Print the matches of each ticket with a draw'
complete -c ticketgen -n '__ticketgen_wants option check-option checking-option' -s n -l line-number -d 'With --check, number the lines of the tickets'
complete -c ticketgen -n '__ticketgen_wants option check-option checking-option' -l at-least -x -d 'With --check, print the tickets of a tier or a rarer one'
complete -c ticketgen -n '__ticketgen_wants option' -s h -l help -d 'Print the usage'
complete -c ticketgen -n '__ticketgen_wants option' -l version -d 'Print the version'
complete -c ticketgen -n '__ticketgen_wants option draw-option decode-option check-option checking-option wheel-option; and string match -q -- "-*" (commandline -ct)' \
    -a '\\--' -d 'End the options'
