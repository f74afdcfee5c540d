# On-screen feedback: a DPI press given to velmora-sim to the notice's call
# on the session bus.
if(NOT VELMORA_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Core DBus)
  velmora_add_bench(velmora_feedback_bench SOURCES feedback_bench.cpp qt_core_bench_main.cpp LIBS Qt6::Core Qt6::DBus velmora_config
    velmora_test_support)
  set_target_properties(velmora_feedback_bench PROPERTIES AUTOMOC ON)
  target_compile_definitions(velmora_feedback_bench PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}"
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  velmora_headers(velmora_feedback_bench PRIVATE tests)
  add_dependencies(velmora_feedback_bench velmora-sim)
endif()
