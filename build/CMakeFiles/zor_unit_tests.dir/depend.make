# Empty dependencies file for zor_unit_tests.
# This may be replaced when dependencies are built.
