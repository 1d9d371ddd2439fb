# The CodeBlocks editor as a real dialog on the offscreen platform.
tw_add_bench(tw_bench_editor EditorBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/dialogs/CodeBlockFile.cpp)
target_link_libraries(tw_bench_editor PRIVATE tw_main)
target_include_directories(tw_bench_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests)
