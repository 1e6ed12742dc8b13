# The ringing detector on arbitrary frames. Seed corpus: fuzz/detect_corpus
# (frames with SIP responses); run e.g.
#   build-fuzz/fuzz/detect_fuzz -max_len=2048 fuzz/detect_corpus
belvox_fuzz(detect_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/detect_fuzz.cpp)
