# Call detection: detector cost per frame (Google Benchmark), the loopback
# flood (bench/detect_flood.sh) and the file replay (bench/detect_replay.sh).
belvox_bench(detect_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/detect_bench.cpp)
# Not a Google Benchmark: a program the flood script runs (needs capture rights).
belvox_bench(detect_flood SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/detect_flood.cpp)
