# The command "Insert Code..." on the offscreen platform: the list shown for 10,000 and
# 100,000 blocks, and the click of "&Insert after declarations" to the IDE's InsertFile.
tw_add_bench(tw_bench_insert ${CMAKE_CURRENT_LIST_DIR}/InsertBench.cpp)
target_link_libraries(tw_bench_insert PRIVATE tw_main tw_test_support)
