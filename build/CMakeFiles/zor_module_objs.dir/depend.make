# Empty dependencies file for zor_module_objs.
# This may be replaced when dependencies are built.
