file(REMOVE_RECURSE
  "zor_core.mexa64"
  "zor_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zor_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
