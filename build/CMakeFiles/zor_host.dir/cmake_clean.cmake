file(REMOVE_RECURSE
  "CMakeFiles/zor_host.dir/host/src/zor_host.cpp.o"
  "CMakeFiles/zor_host.dir/host/src/zor_host.cpp.o.d"
  "libzor_host.pdb"
  "libzor_host.so"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zor_host.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
