# Empty dependencies file for zor_host.
# This may be replaced when dependencies are built.
