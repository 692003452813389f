# The generation cycle, its timers and the field procedures, driven on the real window.
larvanto_test(test_cycle SOURCES test_cycle.cpp LIBS larvanto_app)
add_dependencies(test_cycle larvanto_directory_file)

larvanto_benchmark(bench_cycle SOURCES bench_cycle.cpp LIBS larvanto_app Qt6::Test)
if(TARGET bench_cycle)
  add_dependencies(bench_cycle larvanto_directory_file)
endif()
