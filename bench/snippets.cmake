# twsnip's snippet files: 10,000 snippets read and written in each format (an import of that
# many must leave the database most of its two seconds).
tw_add_bench(tw_bench_snippets ${CMAKE_CURRENT_LIST_DIR}/SnippetFormatsBench.cpp)
target_link_libraries(tw_bench_snippets PRIVATE tw_tools_twsnip)
