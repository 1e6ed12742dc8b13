belvox_test(views_sort_test SOURCES views_sort_test.cpp LABELS core)
