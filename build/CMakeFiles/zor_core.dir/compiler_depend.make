# Empty compiler generated dependencies file for zor_core.
# This may be replaced when dependencies are built.
