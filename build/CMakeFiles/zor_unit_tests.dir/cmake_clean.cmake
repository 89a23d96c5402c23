file(REMOVE_RECURSE
  "CMakeFiles/zor_unit_tests.dir/tests/unit/leak_check.cpp.o"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/leak_check.cpp.o.d"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/test_bigendian.cpp.o"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/test_bigendian.cpp.o.d"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/test_gateway.cpp.o"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/test_gateway.cpp.o.d"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/test_stream.cpp.o"
  "CMakeFiles/zor_unit_tests.dir/tests/unit/test_stream.cpp.o.d"
  "zor_unit_tests"
  "zor_unit_tests.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zor_unit_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
