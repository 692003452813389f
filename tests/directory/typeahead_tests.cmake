# The municipality box's type-ahead on a small fixture directory, and whole presses of "&Genera" on
# the directory the build ships.
larvanto_test(test_typeahead
  SOURCES test_typeahead.cpp
  LIBS larvanto_app SQLite::SQLite3)

larvanto_test(test_end_to_end
  SOURCES test_end_to_end.cpp
  LIBS larvanto_app)
add_dependencies(test_end_to_end larvanto_directory_file)

larvanto_benchmark(bench_press_to_rest SOURCES bench_press_to_rest.cpp LIBS larvanto_app)
if(TARGET bench_press_to_rest)
  add_dependencies(bench_press_to_rest larvanto_directory_file)
endif()
