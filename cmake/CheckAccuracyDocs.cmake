# Fails when the committed accuracy document is not what the accuracy command writes now.
#   cmake -DACCURACY=orvalis-accuracy -DCOMMITTED=docs/accuracy.md -DWRITTEN=out.md -P this
execute_process(COMMAND ${ACCURACY} --write-docs ${WRITTEN} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "orvalis-accuracy --write-docs ${WRITTEN} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${WRITTEN}
                RESULT_VARIABLE differ)
if(differ)
    execute_process(COMMAND diff -u ${COMMITTED} ${WRITTEN})
    message(FATAL_ERROR "${COMMITTED} is not the accuracy command's output; after a change "
                        "that moves the figures, write it again: "
                        "orvalis-accuracy --write-docs docs/accuracy.md")
endif()
