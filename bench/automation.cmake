# Automation on the session bus against the real add-in's server and the real IDE, each on a
# private bus of its own.
find_package(Qt6 REQUIRED COMPONENTS DBus)

# A member call of the add-in's server against the bus's bare round trip (BM_BarePing,
# BM_MemberCall, ...).
tw_add_bench(tw_bench_bus_calls ${CMAKE_CURRENT_LIST_DIR}/BusCallBench.cpp)
target_link_libraries(tw_bench_bus_calls PRIVATE tw_data tw_platform_profile
                                                 tw_platform_automation_dbus tw_test_bus)
target_compile_definitions(tw_bench_bus_calls PRIVATE
    TW_ADDIN_EXECUTABLE="$<TARGET_FILE:twsnipvault32>")
add_dependencies(tw_bench_bus_calls twsnipvault32)

# The Insert Code road's calls between the add-in and the IDE, in one process and across two
# (BM_Road/<road>/<side>); the program is its own add-in process.
tw_add_bench(tw_bench_insert_road ${CMAKE_CURRENT_LIST_DIR}/InsertRoadBench.cpp)
target_link_libraries(tw_bench_insert_road PRIVATE tw_host tw_test_bus)
target_compile_definitions(tw_bench_insert_road PRIVATE
    TW_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")

# The IDE's start until the add-in is connected, its server started by the bus or the add-in in
# the IDE's process (BM_IdeStart/<side>, ten starts each, median and max), and the server's
# activation alone (BM_ServerActivation), on Xvfb.
tw_add_bench(tw_bench_ide_start ${CMAKE_CURRENT_LIST_DIR}/IdeStartBench.cpp)
target_link_libraries(tw_bench_ide_start PRIVATE tw_data tw_platform_profile
                                                 tw_platform_automation_dbus tw_test_bus)
target_compile_definitions(tw_bench_ide_start PRIVATE
    TW_ADDIN_EXECUTABLE="$<TARGET_FILE:twsnipvault32>"
    TW_IDE_EXECUTABLE="$<TARGET_FILE:twsnip-ide>")
add_dependencies(tw_bench_ide_start twsnipvault32 twsnip-ide)
