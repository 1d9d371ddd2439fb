# The team library on a PostgreSQL server beside the folder library, by scripts/bench-team.sh:
# tw_bench_team (Google Benchmark) reads the libraries that tw_team_bench_tool makes, and the
# tool runs the load of many processes filling and editing blocks. The tool is not a Google
# Benchmark program, so its name does not start with tw_bench_.
tw_add_bench(tw_bench_team ${CMAKE_CURRENT_LIST_DIR}/TeamBench.cpp)
target_link_libraries(tw_bench_team PRIVATE tw_data)
add_executable(tw_team_bench_tool ${CMAKE_CURRENT_LIST_DIR}/TeamLoad.cpp)
target_link_libraries(tw_team_bench_tool PRIVATE tw_tools_twsnip tw_data tw_platform_runtime
    tw_warnings)
