# fish completion for torqctl(1).

set -l commands list info features get set backup restore reset firmware combos profile diff
set -l features combo-sequences sniper-mode rapid-fire low-recoil button-remapping reverse-y-axis analog-sensitivity left-handed-mode custom-image auto-fire
set -l modes off f1-toggle f2-toggle always f1-hold f2-hold
set -l keys feature mode colour combos left-x left-y right-x right-y rate buttons rumble-left rumble-right reverse-left reverse-right left-stick left-trigger right-stick right-trigger swap-dpad swap-sticks swap-triggers picture offset
set -l inputs A B X Y UP DOWN LEFT RIGHT LB LT LS RB RT RS
set -l fire_buttons A B X Y LS LB LT START RS RB RT BACK

complete -c torqctl -f
complete -c torqctl -l device -r -d "The controller's device path"
complete -c torqctl -l virtual -r -a "(__fish_complete_directories)" -d "A virtual controller kept in a folder"
complete -c torqctl -l json -d "Print JSON"
complete -c torqctl -s q -l quiet -d "Print nothing but errors"
complete -c torqctl -s v -l verbose -d "Say each step; twice: the link's reports"
complete -c torqctl -l version -d "The version"

complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a list -d "Every controller on the bus"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a info -d "Firmware, record and the four slots"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a features -d "The ten features and their keys"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a get -d "A slot's settings as keys"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a set -d "Change settings of one slot"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a backup -d "Save the settings as a .profile"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a restore -d "Write a .profile to the controller"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a reset -d "Write the default settings"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a firmware -d "Check or update the firmware"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a combos -d "The built-in combo database"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a profile -d "Show, export and import profiles"
complete -c torqctl -n "not __fish_seen_subcommand_from $commands" -a diff -d "Compare profiles or the controller"

complete -c torqctl -n "__fish_seen_subcommand_from firmware; and not __fish_seen_subcommand_from status update" -a "status update"
complete -c torqctl -n "__fish_seen_subcommand_from profile; and not __fish_seen_subcommand_from show export import" -a "show export import"
complete -c torqctl -n "__fish_seen_subcommand_from backup restore diff show export import" -F -a "(__fish_complete_suffix .profile; __fish_complete_suffix .toml; __fish_complete_suffix .json)"
complete -c torqctl -n "__fish_seen_subcommand_from export" -l format -x -a "toml json"
complete -c torqctl -n "__fish_seen_subcommand_from export import" -s o -l output -r -F
complete -c torqctl -n "__fish_seen_subcommand_from restore reset set update" -s y -l yes -d "Do not ask"
complete -c torqctl -n "__fish_seen_subcommand_from restore" -l previous -d "The settings before the last write"
complete -c torqctl -n "__fish_seen_subcommand_from set" -s n -l dry-run -d "Print what would change"

# get and set: the slot, then keys; set offers each key's values after its '='.
function __torqctl_slot_given
    set -l words (commandline -opc)
    for word in $words[3..-1]
        string match -qr '^[1-4]$' -- $word; and return 0
    end
    return 1
end
complete -c torqctl -n "__fish_seen_subcommand_from get set; and not __torqctl_slot_given" -a "1 2 3 4" -d slot
complete -c torqctl -n "__fish_seen_subcommand_from get; and __torqctl_slot_given" -a "$keys remap"
for key in $keys
    complete -c torqctl -n "__fish_seen_subcommand_from set; and __torqctl_slot_given" -a "$key="
end
for input in $inputs
    complete -c torqctl -n "__fish_seen_subcommand_from set; and __torqctl_slot_given" -a "remap.$input="
end
for feature in $features
    complete -c torqctl -n "__fish_seen_subcommand_from set; and __torqctl_slot_given" -a "feature=$feature"
end
for mode in $modes
    complete -c torqctl -n "__fish_seen_subcommand_from set; and __torqctl_slot_given" -a "mode=$mode"
end
for key in reverse-left reverse-right swap-dpad swap-sticks swap-triggers
    complete -c torqctl -n "__fish_seen_subcommand_from set; and __torqctl_slot_given" -a "$key=on $key=off"
end
for button in $fire_buttons
    complete -c torqctl -n "__fish_seen_subcommand_from set; and __torqctl_slot_given" -a "buttons=$button"
end
