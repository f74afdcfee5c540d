# Press-to-action latency and idle cost of the listener and executor threads.
velmora_add_bench(velmora_device_bench SOURCES device_bench.cpp LIBS velmora_core velmora_sim velmora_files velmora_platform_linux_headers)

# Lateness of macro events against the macro's timeline, and its total drift
# (a plain program: one 5-second run gives the figures).
add_executable(macro_timing_bench macro_timing_bench.cpp)
target_link_libraries(macro_timing_bench PRIVATE velmora_core velmora_sim velmora_files velmora_platform_linux_headers)
velmora_headers(macro_timing_bench PRIVATE bench)
