# Press-to-action latency and idle cost of the listener and executor threads.
velmora_add_bench(velmora_device_bench SOURCES device_bench.cpp LIBS velmora_actions velmora_sim)
