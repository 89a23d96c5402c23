# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test(unit "/work/main/build/zor_unit_tests")
set_tests_properties(unit PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;67;add_test;/work/main/CMakeLists.txt;0;")
add_test(exports "/work/main/tests/check_exports.sh" "/work/main/build/zor_core.mexa64")
set_tests_properties(exports PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;68;add_test;/work/main/CMakeLists.txt;0;")
