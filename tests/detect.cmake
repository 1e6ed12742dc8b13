# Call detection: the ringing detector, capture files, live capture, belvox-cli watch.
belvox_test(detect_detector_test SOURCES detect/DetectorTest.cpp LABELS core)
