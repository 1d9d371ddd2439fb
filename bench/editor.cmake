# The CodeBlocks editor as a real dialog on the offscreen platform.
tw_add_bench(tw_bench_editor EditorBench.cpp)
target_link_libraries(tw_bench_editor PRIVATE tw_main)
