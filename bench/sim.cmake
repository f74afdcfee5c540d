# velmora-sim's start-up to its first paint and its resident memory.
if(NOT VELMORA_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  velmora_add_bench(velmora_sim_bench SOURCES sim_bench.cpp qt_core_bench_main.cpp LIBS Qt6::Core velmora_config)
  target_compile_definitions(velmora_sim_bench PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}"
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  velmora_headers(velmora_sim_bench PRIVATE tests)
  add_dependencies(velmora_sim_bench velmora-sim)
endif()
