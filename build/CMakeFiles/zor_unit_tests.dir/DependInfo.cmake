
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/unit/leak_check.cpp" "CMakeFiles/zor_unit_tests.dir/tests/unit/leak_check.cpp.o" "gcc" "CMakeFiles/zor_unit_tests.dir/tests/unit/leak_check.cpp.o.d"
  "/work/main/tests/unit/test_bigendian.cpp" "CMakeFiles/zor_unit_tests.dir/tests/unit/test_bigendian.cpp.o" "gcc" "CMakeFiles/zor_unit_tests.dir/tests/unit/test_bigendian.cpp.o.d"
  "/work/main/tests/unit/test_gateway.cpp" "CMakeFiles/zor_unit_tests.dir/tests/unit/test_gateway.cpp.o" "gcc" "CMakeFiles/zor_unit_tests.dir/tests/unit/test_gateway.cpp.o.d"
  "/work/main/tests/unit/test_stream.cpp" "CMakeFiles/zor_unit_tests.dir/tests/unit/test_stream.cpp.o" "gcc" "CMakeFiles/zor_unit_tests.dir/tests/unit/test_stream.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/CMakeFiles/zor_kernels.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/zor_host.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
