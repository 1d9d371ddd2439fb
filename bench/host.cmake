tw_add_bench(tw_bench_host HostStartupBench.cpp)
target_link_libraries(tw_bench_host PRIVATE tw_host tw_main)
target_compile_definitions(tw_bench_host PRIVATE TW_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
