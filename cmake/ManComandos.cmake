# cmake -P script: writes a help2man include file with one subsection per command of r10, holding
# that command's own `--help`, so the manual page carries every command's options and not only the
# command table. Called by the build with R10 (the program) and OUT (the file to write).
if(NOT R10 OR NOT OUT)
  message(FATAL_ERROR "ManComandos.cmake: R10 and OUT are required")
endif()

execute_process(COMMAND ${R10} --help OUTPUT_VARIABLE ajuda RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "r10 --help failed (${r})")
endif()
# The command names: the indented words of the block after "Comandos:".
string(FIND "${ajuda}" "Comandos:\n" inicio)
string(SUBSTRING "${ajuda}" ${inicio} -1 bloco)
string(FIND "${bloco}" "\n\n" fim)
string(SUBSTRING "${bloco}" 0 ${fim} bloco)
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" nomes "${bloco}")

set(texto "[OPÇÕES DOS COMANDOS]\n")
foreach(nome IN LISTS nomes)
  string(STRIP "${nome}" comando)
  execute_process(COMMAND ${R10} ${comando} --help OUTPUT_VARIABLE ajudaComando RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "r10 ${comando} --help failed (${r})")
  endif()
  # roff: a backslash is written \e; a line starting with . ' or [ would be a request or a section.
  string(REPLACE "\\" "\\e" ajudaComando "${ajudaComando}")
  string(REGEX REPLACE "(^|\n)([.'[])" "\\1\\\\&\\2" ajudaComando "${ajudaComando}")
  string(APPEND texto ".SS r10 ${comando}\n.nf\n${ajudaComando}.fi\n")
endforeach()
file(WRITE "${OUT}" "${texto}")
