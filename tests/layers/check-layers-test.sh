#!/usr/bin/env bash
# The layer check on small trees laid out under the real docs/ARCHITECTURE.md: each case adds one
# include, and the link lines of the including folder, and expects the check's verdict and, where
# given, its first message.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# case_ NAME EXPECTED-STATUS FILE INCLUDE [CMAKE [MESSAGE]]: CMAKE (with \n for new lines) is the
# CMakeLists.txt of FILE's folder, "-" for none; every other folder has an empty one.
case_() {
    local name=$1 expected=$2 file=$3 include=$4 cmake=${5:-} message=${6:-} status=0 first
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree/docs"
    cp "$root/docs/ARCHITECTURE.md" "$scratch/tree/docs/"
    for folder in platform/runtime platform/dialogs lib data addin insert editor dialogs main \
                  host; do
        mkdir -p "$scratch/tree/$folder"
    done
    mkdir -p "$(dirname "$scratch/tree/$file")"
    printf '#include "%s"\n' "$include" >"$scratch/tree/$file"
    (cd "$scratch/tree" &&
         find . -mindepth 1 -type d ! -path ./docs -exec touch {}/CMakeLists.txt \;)
    if [[ $cmake == - ]]; then
        rm "$(dirname "$scratch/tree/$file")/CMakeLists.txt"
    else
        printf '%b\n' "$cmake" >"$(dirname "$scratch/tree/$file")/CMakeLists.txt"
    fi
    "$check" "$scratch/tree" >/dev/null 2>"$scratch/err" || status=$?
    first=$(head -n 1 "$scratch/err")
    if [[ $status != "$expected" ]]; then
        echo "FAIL $name: status $status, expected $expected"; cat "$scratch/err"
        failures=$((failures + 1))
    elif [[ -n $message && $first != "$message" ]]; then
        echo "FAIL $name: said \"$first\", expected \"$message\""
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

case_ "a folder includes a lower level"        0 insert/a.cpp data/CodeBlock.h \
      "target_link_libraries(tw_insert PUBLIC tw_data)"
case_ "a folder includes itself"               0 insert/a.cpp insert/b.h
case_ "the platform includes the system"       1 platform/dialogs/a.h lib/CenterForm.h
case_ "a lower level includes a higher one"    1 addin/a.cpp insert/frmPars.h
case_ "peers of one level"                     1 insert/a.cpp editor/frmCodeBlocks.h
case_ "peers inside the platform"              1 platform/runtime/a.cpp platform/dialogs/Form.h
case_ "the host includes the add-in"           1 host/ide/a.cpp addin/twSnip.h
case_ "the add-in includes the host"           1 main/a.cpp host/IdeProgram.h
case_ "the one edge the document allows"       0 host/main.cpp main/AddinModule.h \
      "add_executable(twsnip-ide main.cpp)\ntarget_link_libraries(twsnip-ide PRIVATE tw_main)"
case_ "the allowed edge from another file"     1 host/other.cpp main/AddinModule.h
case_ "a folder without a layer"               1 tools/a.cpp data/CodeBlock.h
case_ "a nested library includes its parent"   0 platform/automation/dbus/a.cpp \
      platform/automation/Dispatch.h \
      "target_link_libraries(tw_platform_automation_dbus PUBLIC tw_platform_automation)"
case_ "a folder includes its nested library"   1 platform/automation/a.cpp \
      platform/automation/dbus/WireVariant.h

# The links against the includes.
case_ "an include whose library is not linked" 1 insert/a.cpp data/CodeBlock.h \
      "target_link_libraries(tw_insert PUBLIC tw_lib)" \
      "insert/a.cpp:1: includes data/CodeBlock.h: insert/CMakeLists.txt does not link tw_data"
case_ "a link that no include needs"           1 insert/a.cpp insert/b.h \
      "target_link_libraries(tw_insert PUBLIC tw_data PRIVATE tw_warnings)" \
      "insert/CMakeLists.txt: tw_insert links tw_data, which no source of insert includes"
case_ "links over lines, comments left out"    0 insert/a.cpp data/CodeBlock.h \
      "# target_link_libraries(tw_insert PUBLIC tw_lib)\ntarget_link_libraries(tw_insert\n\
    PUBLIC tw_data # tw_lib (\n    PRIVATE tw_warnings Qt6::Core \"#\")"
case_ "an executable links its folder's library" 0 main/main.cpp main/basTwSnipMain.h \
      "add_library(tw_main STATIC a.cpp)\nadd_executable(twsnipvault32 main.cpp)\n\
target_link_libraries(twsnipvault32 PRIVATE tw_main tw_warnings)"
case_ "the allowed edge linked by the library" 1 host/main.cpp main/AddinModule.h \
      "add_library(tw_host STATIC a.cpp)\ntarget_link_libraries(tw_host PUBLIC tw_main)\n\
add_executable(twsnip-ide main.cpp)" \
      "host/main.cpp:1: includes main/AddinModule.h: host/CMakeLists.txt does not link tw_main\
 to twsnip-ide"
case_ "the allowed edge and a library's link"  1 host/main.cpp main/AddinModule.h \
      "target_link_libraries(tw_host PUBLIC tw_main)\nadd_executable(twsnip-ide main.cpp)\n\
target_link_libraries(twsnip-ide PRIVATE tw_host tw_main)" \
      "host/CMakeLists.txt: tw_host links tw_main, which no source of host includes"
case_ "the allowed edge from no executable"    1 host/main.cpp main/AddinModule.h \
      "target_link_libraries(tw_host PUBLIC tw_main)" \
      "host/main.cpp:1: includes main/AddinModule.h: no executable of host/CMakeLists.txt is\
 built from host/main.cpp to link tw_main"
case_ "a folder of the table without CMake"    1 lib/a.cpp lib/b.h - \
      "lib: no CMakeLists.txt builds the folder's library"
case_ "Qt Widgets at the dialogs' level"       0 platform/dialogs/a.cpp platform/runtime/Variant.h \
      "target_link_libraries(tw_platform_dialogs PUBLIC tw_platform_runtime Qt6::Widgets)"
case_ "Qt Widgets below the dialogs"           1 platform/system/a.cpp platform/runtime/Variant.h \
      "target_link_libraries(tw_platform_system PUBLIC tw_platform_runtime Qt6::Widgets)" \
      "platform/system/CMakeLists.txt: tw_platform_system links Qt6::Widgets, which nothing\
 below platform/dialogs (level 2) links; platform/system is level 1"
((failures == 0))
