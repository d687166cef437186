#!/bin/sh
# Makes the mouse and the receiver in update mode accessible to the user who
# is logged in: installs the udev rule beside this script when no rule for
# the vendor (4b4d) is in place, asking for administrator rights through
# pkexec; does nothing when a rule is in place. Exit status 0 when the rule
# is in place afterwards.
#
# With KM_FWFLASH_SIMULATE set (the flash tool burns into a simulated device)
# there is nothing to prepare. For tests: KM_UDEV_RULE_DIRS (folders searched
# for a rule), KM_UDEV_RULE_TARGET (where the rule goes), KM_PKEXEC (the
# elevation command) and KM_UDEVADM (the udev control command).
set -eu

rule_name=70-kestry-mouse.rules
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
rule_dirs=${KM_UDEV_RULE_DIRS:-/etc/udev/rules.d /run/udev/rules.d /usr/lib/udev/rules.d /lib/udev/rules.d}
target=${KM_UDEV_RULE_TARGET:-/etc/udev/rules.d}
elevate=${KM_PKEXEC:-pkexec}

if [ -n "${KM_FWFLASH_SIMULATE:-}" ] && [ "${1:-}" != "--install" ]; then
    echo "DfuRepair: the flash tool writes into a simulated device; no device access to prepare"
    exit 0
fi

if [ "${1:-}" = "--install" ]; then
    # Run with administrator rights: copy the rule and let udev apply it.
    [ $# -eq 3 ] || { echo "DfuRepair: --install RULE FOLDER" >&2; exit 2; }
    install -d -m 0755 "$3"
    install -m 0644 "$2" "$3/$rule_name"
    udevadm=${KM_UDEVADM:-udevadm}
    if command -v "$udevadm" >/dev/null 2>&1; then
        "$udevadm" control --reload-rules 2>/dev/null || true
        "$udevadm" trigger --subsystem-match=hidraw 2>/dev/null || true
    fi
    echo "DfuRepair: installed $3/$rule_name"
    exit 0
fi

for dir in $rule_dirs; do
    for file in "$dir"/*.rules; do
        [ -f "$file" ] || continue
        if grep -qi 'idVendor}=="4b4d"' "$file"; then
            echo "DfuRepair: the device access rule is in place ($file)"
            exit 0
        fi
    done
done

if [ ! -f "$here/$rule_name" ]; then
    echo "DfuRepair: $here/$rule_name is missing" >&2
    exit 3
fi
if ! command -v "$elevate" >/dev/null 2>&1; then
    echo "DfuRepair: $elevate is not installed; install $here/$rule_name into $target by hand" >&2
    exit 4
fi
echo "DfuRepair: installing the device access rule"
if ! "$elevate" "$here/DfuRepair.sh" --install "$here/$rule_name" "$target"; then
    echo "DfuRepair: the rule was not installed (refused or failed)" >&2
    exit 5
fi
