# twsnip against its references, by bench/twsnip.sh: the inputs it times twsnip on (a library of
# 100,000 blocks, an empty one, a VS Code snippet file) come from this program. Not a Google
# Benchmark program, so its name does not start with tw_bench_.
add_executable(tw_twsnip_bench_data ${CMAKE_CURRENT_LIST_DIR}/TwsnipBenchData.cpp)
target_link_libraries(tw_twsnip_bench_data PRIVATE tw_data tw_platform_runtime tw_warnings)
add_dependencies(tw_twsnip_bench_data twsnip)
