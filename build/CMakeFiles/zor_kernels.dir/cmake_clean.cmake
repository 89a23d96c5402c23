file(REMOVE_RECURSE
  "libzor_kernels.a"
  "libzor_kernels.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zor_kernels.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
