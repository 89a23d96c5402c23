file(REMOVE_RECURSE
  "libzor_kernels.a"
)
