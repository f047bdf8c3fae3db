# A language file added to translations/ comes out of the normal build as Language/<name>.qm, and
# update_translations keeps a translation whose source text the sources changed, marked vanished.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/source REGEX "/(build[^/]*|\\.git)$" EXCLUDE)
file(READ ${SOURCE}/translations/tarvik-registration.ts template)
# A language lupdate knows, so that it refreshes the file.
string(REPLACE "sourcelanguage=\"en\"" "sourcelanguage=\"en\" language=\"la\"" language "${template}")
string(REGEX REPLACE "<translation type=\"unfinished\"></translation>" "<translation>la</translation>" language
    "${language}")
string(REGEX REPLACE "(<source>Database Server</source>[ \n]*<translation)>la<" "\\1>Servitor datorum<" language
    "${language}")
set(language_file ${WORK}/source/translations/tarvik-registration_la.ts)
file(WRITE ${language_file} "${language}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build -G ${GENERATOR} -DTARVIK_TESTS=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target translations OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
set(compiled ${WORK}/build/Language/tarvik-registration_la.qm)
file(SIZE ${compiled} size)
if(NOT size GREATER 0)
    message(FATAL_ERROR "${compiled} is empty")
endif()

set(form ${WORK}/source/ConfigureTools/ConfigureToolsForm.cpp)
file(READ ${form} code)
string(REPLACE "tr(\"Database Server\")" "tr(\"Database server\")" changed "${code}")
if(changed STREQUAL code)
    message(FATAL_ERROR "${form} no longer holds the text \"Database Server\"")
endif()
file(WRITE ${form} "${changed}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target update_translations OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
file(READ ${language_file} refreshed)
if(NOT refreshed MATCHES "<source>Database Server</source>[ \n]*<translation type=\"vanished\">Servitor datorum<")
    message(FATAL_ERROR "${language_file} lost the translation of the changed text:\n${refreshed}")
endif()
if(NOT refreshed MATCHES "<source>Database server</source>")
    message(FATAL_ERROR "${language_file} lacks the new text")
endif()
file(READ ${WORK}/source/translations/tarvik-registration.ts refreshed_template)
if(refreshed_template MATCHES "vanished|obsolete" OR NOT refreshed_template MATCHES "<source>Database server</source>")
    message(FATAL_ERROR "the template keeps a text the sources no longer have, or lacks the new one")
endif()
file(REMOVE_RECURSE ${WORK})
