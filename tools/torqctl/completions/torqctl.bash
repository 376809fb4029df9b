# bash completion for torqctl(1).

_torqctl() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="list info features get set backup restore reset firmware combos profile diff"
  local globals="--device --virtual --json --quiet -q --verbose -v --help --version"
  local features="combo-sequences sniper-mode rapid-fire low-recoil button-remapping reverse-y-axis analog-sensitivity left-handed-mode custom-image auto-fire"
  local modes="off f1-toggle f2-toggle always f1-hold f2-hold"
  local keys="feature= mode= colour= combos= left-x= left-y= right-x= right-y= rate= buttons= rumble-left= rumble-right= reverse-left= reverse-right= left-stick= left-trigger= right-stick= right-trigger= swap-dpad= swap-sticks= swap-triggers= picture= offset="
  local inputs="A B X Y UP DOWN LEFT RIGHT LB LT LS RB RT RS"
  local fire_buttons="A B X Y LS LB LT START RS RB RT BACK"

  case $prev in
    --virtual) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --device) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "toml json" -- "$cur")); return ;;
    -o|--output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
  esac

  # The command and, for firmware and profile, its second word.
  local i word command="" sub="" positional=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --device|--virtual|--format|-o|--output) ((i++)); continue ;;
      -*) continue ;;
    esac
    if [[ -z $command ]]; then
      command=$word
    elif [[ ($command == firmware || $command == profile) && -z $sub ]]; then
      sub=$word
    else
      ((positional++))
    fi
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands $globals" -- "$cur"))
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$globals --yes -y --dry-run -n --previous --format -o --output" -- "$cur"))
    return
  fi
  case $command in
    firmware)
      [[ -z $sub ]] && COMPREPLY=($(compgen -W "status update" -- "$cur")) ;;
    profile)
      if [[ -z $sub ]]; then
        COMPREPLY=($(compgen -W "show export import" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -X '!*.@(profile|toml|json)' -- "$cur") $(compgen -d -- "$cur"))
      fi ;;
    backup|restore|diff)
      COMPREPLY=($(compgen -f -X '!*.@(profile|toml|json)' -- "$cur") $(compgen -d -- "$cur")) ;;
    get)
      if ((positional == 0)); then
        COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "${keys//=/} remap" -- "$cur"))
      fi ;;
    set)
      if ((positional == 0)); then
        COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur"))
        return
      fi
      if [[ $cur == *=* ]]; then
        local key=${cur%%=*} value=${cur#*=} values=""
        case $key in
          feature) values=$features ;;
          mode) values=$modes ;;
          reverse-*|swap-*) values="on off" ;;
          buttons) values=$fire_buttons ;;
          remap.*) values="$inputs none" ;;
          colour) values=$(seq 0 17) ;;
          rate) values=$(seq 1 8) ;;
          picture)
            COMPREPLY=($(compgen -P "$key=" -f -X '!*.@(png|jpg|jpeg|bmp|PNG|JPG|JPEG|BMP)' -- "$value"))
            return ;;
        esac
        COMPREPLY=($(compgen -P "$key=" -W "$values" -- "$value"))
      else
        local remaps="" input
        for input in $inputs; do remaps+=" remap.$input="; done
        COMPREPLY=($(compgen -W "$keys $remaps" -- "$cur"))
        compopt -o nospace 2>/dev/null
      fi ;;
  esac
}
complete -F _torqctl torqctl
