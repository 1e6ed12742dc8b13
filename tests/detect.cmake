# Call detection: the ringing detector, capture files, live capture, belvox-cli watch.
belvox_test(detect_detector_test SOURCES detect/DetectorTest.cpp LABELS core)
belvox_test(detect_capture_file_test SOURCES detect/CaptureFileTest.cpp LABELS core)
belvox_test(detect_capture_live_test SOURCES detect/CaptureLiveTest.cpp LABELS core)
