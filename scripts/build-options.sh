# The options of the normal build in build/. scripts/test.sh and the run scripts configure the
# folder with the same ones, so that neither builds again what the other has built.
normal_build_options=(-DMIRX_TESTS=ON -DMIRX_BENCH=ON -DMIRX_SANITIZE=OFF -DMIRX_FUZZ=OFF
                      -DMIRX_WERROR=ON)
