# Template filling, indentation marks and tab expansion against a plain copy of the same text,
# the three steps and the one pass side by side (BM_Road_*).
tw_add_bench(tw_bench_template ${CMAKE_CURRENT_LIST_DIR}/TemplateBench.cpp)
target_link_libraries(tw_bench_template PRIVATE tw_insert)
