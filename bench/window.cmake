if(NOT VELMORA_CORE_ONLY)
  velmora_add_bench(velmora_window_bench SOURCES window_bench.cpp LIBS velmora_skin_overlays)
  target_compile_definitions(velmora_window_bench PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
