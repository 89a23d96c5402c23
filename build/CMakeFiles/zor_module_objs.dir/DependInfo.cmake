
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/bigendian/zor_convert.cpp" "CMakeFiles/zor_module_objs.dir/bigendian/zor_convert.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/bigendian/zor_convert.cpp.o.d"
  "/work/main/fiff/zor_fiff_stream.cpp" "CMakeFiles/zor_module_objs.dir/fiff/zor_fiff_stream.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/fiff/zor_fiff_stream.cpp.o.d"
  "/work/main/gateway/handlers_payloads.cpp" "CMakeFiles/zor_module_objs.dir/gateway/handlers_payloads.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/handlers_payloads.cpp.o.d"
  "/work/main/gateway/handlers_records.cpp" "CMakeFiles/zor_module_objs.dir/gateway/handlers_records.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/handlers_records.cpp.o.d"
  "/work/main/gateway/handlers_stream.cpp" "CMakeFiles/zor_module_objs.dir/gateway/handlers_stream.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/handlers_stream.cpp.o.d"
  "/work/main/gateway/handlers_volume.cpp" "CMakeFiles/zor_module_objs.dir/gateway/handlers_volume.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/handlers_volume.cpp.o.d"
  "/work/main/gateway/zor_args.cpp" "CMakeFiles/zor_module_objs.dir/gateway/zor_args.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/zor_args.cpp.o.d"
  "/work/main/gateway/zor_core.cpp" "CMakeFiles/zor_module_objs.dir/gateway/zor_core.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/zor_core.cpp.o.d"
  "/work/main/gateway/zor_probes.cpp" "CMakeFiles/zor_module_objs.dir/gateway/zor_probes.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/zor_probes.cpp.o.d"
  "/work/main/gateway/zor_usage.cpp" "CMakeFiles/zor_module_objs.dir/gateway/zor_usage.cpp.o" "gcc" "CMakeFiles/zor_module_objs.dir/gateway/zor_usage.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
