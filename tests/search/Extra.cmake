# The search tests compare against a literal search that tries every land with a
# flood of the field: optimise them, sanitizers and all, so that the long
# comparison stays a matter of minutes.
target_compile_options(tst_search PRIVATE -O2)
