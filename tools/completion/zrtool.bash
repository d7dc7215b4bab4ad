# Bash completion for zrtool: its commands, each command's options, script files, and for the
# actions of `zrtool test` the names of the controls the script creates.

# The names of the controls of the given kinds that the script [1] creates ("button NAME;...").
_zrtool_controls() {
  local script=$1; shift
  [ -r "$script" ] || return
  local kinds
  kinds=$(IFS='|'; echo "$*")
  sed -nE "s/^ *($kinds) +([^;]*);.*/\\2/Ip" -- "$script" 2>/dev/null | sed -E 's/ +$//'
}

_zrtool() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local command=${COMP_WORDS[1]:-}

  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W 'check pack unpack run preview test debug lsp --help --version' -- "$cur")
    return
  fi

  # The arguments before the one being completed that are not options.
  local i files=()
  for ((i = 2; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --click | --type | --select | --check | --answer | --runtime | --timeout | --screenshot | --target) ((i++)) ;;
      -*) ;;
      *) files+=("${COMP_WORDS[i]}") ;;
    esac
  done

  case $command in
    pack)
      if [ "$prev" = --runtime ]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      elif [ "$prev" = --target ]; then
        mapfile -t COMPREPLY < <(compgen -W 'linux windows windows-x86_64' -- "$cur")
      elif [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--embed --no-relaunch --target --runtime --force --help' -- "$cur")
      elif [ ${#files[@]} -eq 0 ]; then
        mapfile -t COMPREPLY < <(compgen -f -X '!*.[zZ][rR]' -- "$cur"; compgen -d -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      ;;
    lsp)
      mapfile -t COMPREPLY < <(compgen -W '--help' -- "$cur")
      ;;
    unpack | debug)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--help' -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      ;;
    run | check | preview)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--help' -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -X '!*.[zZ][rR]' -- "$cur"; compgen -d -- "$cur")
      fi
      ;;
    test)
      local script=${files[0]:-}
      script=${script/#\~/$HOME}
      case $prev in
        --click)
          mapfile -t COMPREPLY < <(compgen -W "$(_zrtool_controls "$script" button)" -- "$cur")
          return ;;
        --type)
          mapfile -t COMPREPLY < <(compgen -S = -W "$(_zrtool_controls "$script" edit combo)" -- "$cur")
          compopt -o nospace 2>/dev/null
          return ;;
        --select)
          mapfile -t COMPREPLY < <(compgen -S = -W "$(_zrtool_controls "$script" listbox combo)" -- "$cur")
          compopt -o nospace 2>/dev/null
          return ;;
        --check)
          mapfile -t COMPREPLY < <(compgen -S = -W "$(_zrtool_controls "$script" check radio)" -- "$cur")
          compopt -o nospace 2>/dev/null
          return ;;
        --answer)
          mapfile -t COMPREPLY < <(compgen -W 'ok cancel yes no =' -- "$cur")
          return ;;
        --timeout)
          return ;;
        --screenshot)
          mapfile -t COMPREPLY < <(compgen -f -X '!*.[pP][nN][gG]' -- "$cur"; compgen -d -- "$cur")
          return ;;
      esac
      if [[ $cur == --trace=* ]]; then
        mapfile -t COMPREPLY < <(compgen -P --trace= -f -- "${cur#--trace=}")
        return
      fi
      if [ -z "$script" ] && [[ $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -f -X '!*.[zZ][rR]' -- "$cur"; compgen -d -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -W '--click --type --select --check --answer --dump --strict --timeout --trace --trace= --screenshot --help' -- "$cur")
      fi
      ;;
  esac
}

complete -o filenames -F _zrtool zrtool
