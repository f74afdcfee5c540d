if(NOT VELMORA_CORE_ONLY)
  velmora_add_bench(velmora_skin_bench SOURCES skin_bench.cpp LIBS velmora_skin)
  target_compile_definitions(velmora_skin_bench PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
