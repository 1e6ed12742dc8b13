belvox_bench(announce_bench SOURCES announce_bench.cpp)
