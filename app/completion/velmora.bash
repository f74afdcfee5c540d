# bash completion for velmora, the ZarvokRT-537 mouse driver.
_velmora() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    --slot)
      COMPREPLY=($(compgen -W '1 2 3 4 5' -- "$cur"))
      return
      ;;
    --add-rule)
      # The application: the one in front now, a prefix, or typed.
      COMPREPLY=($(compgen -W 'exe: title:' -- "$cur"))
      compopt -o nospace 2>/dev/null
      return
      ;;
    --osd|--auto-switch)
      COMPREPLY=($(compgen -W 'on off' -- "$cur"))
      return
      ;;
    --export | --import)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -X '!*.ini' -- "$cur") $(compgen -d -- "$cur"))
      return
      ;;
  esac
  COMPREPLY=($(compgen -W '--slot --next-slot --apply --export --import --factory-reset
    --osd --auto-switch --rules --add-rule --remove-rule --show --quit --status --json --hidden --help --version' -- "$cur"))
}
complete -F _velmora velmora
