tw_add_bench(tw_bench_profile ProfileBench.cpp)
