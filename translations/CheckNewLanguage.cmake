# A language file added to translations/ comes out of the normal build as Language/<name>.qm.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/source REGEX "/(build[^/]*|\\.git)$" EXCLUDE)
file(READ ${SOURCE}/translations/tarvik-registration.ts template)
string(REPLACE "sourcelanguage=\"en\"" "sourcelanguage=\"en\" language=\"xx\"" language "${template}")
string(REGEX REPLACE "<translation type=\"unfinished\"></translation>" "<translation>xx</translation>" language
    "${language}")
file(WRITE ${WORK}/source/translations/tarvik-registration_xx.ts "${language}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build -G ${GENERATOR} -DTARVIK_TESTS=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target translations OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
set(compiled ${WORK}/build/Language/tarvik-registration_xx.qm)
file(SIZE ${compiled} size)
if(NOT size GREATER 0)
    message(FATAL_ERROR "${compiled} is empty")
endif()
file(REMOVE_RECURSE ${WORK})
