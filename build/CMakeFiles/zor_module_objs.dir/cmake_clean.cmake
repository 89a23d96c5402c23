file(REMOVE_RECURSE
  "CMakeFiles/zor_module_objs.dir/bigendian/zor_convert.cpp.o"
  "CMakeFiles/zor_module_objs.dir/bigendian/zor_convert.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/fiff/zor_fiff_stream.cpp.o"
  "CMakeFiles/zor_module_objs.dir/fiff/zor_fiff_stream.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_payloads.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_payloads.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_records.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_records.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_stream.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_stream.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_volume.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/handlers_volume.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_args.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_args.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_core.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_core.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_probes.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_probes.cpp.o.d"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_usage.cpp.o"
  "CMakeFiles/zor_module_objs.dir/gateway/zor_usage.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zor_module_objs.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
