# shellcheck shell=bash
# Sourced by the scripts that start the project's programs (bash). Qt wants a private runtime
# folder, XDG_RUNTIME_DIR, and warns on every start of a program without one ("QStandardPaths:
# XDG_RUNTIME_DIR not set"), as where there is no login session (CI runs as root without one).
# When it is unset, the script gets a folder of its own (mode 0700), removed when it ends. A
# script with an EXIT trap of its own calls tw_runtime_dir_cleanup in it; one that ends with
# exec leaves the folder behind, so these scripts run their last program as a child.
tw_runtime_dir_owned=
tw_runtime_dir_cleanup() {
    if [[ -n $tw_runtime_dir_owned ]]; then
        rm -rf -- "$tw_runtime_dir_owned"
        tw_runtime_dir_owned=
    fi
}
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    tw_runtime_dir_owned=$(mktemp -d "${TMPDIR:-/tmp}/twsnip-runtime.XXXXXX")
    chmod 0700 "$tw_runtime_dir_owned"
    export XDG_RUNTIME_DIR=$tw_runtime_dir_owned
    trap tw_runtime_dir_cleanup EXIT
    # A signal ends the script through exit, so that the folder goes too.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
fi
