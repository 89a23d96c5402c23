# Empty dependencies file for zor_kernels.
# This may be replaced when dependencies are built.
