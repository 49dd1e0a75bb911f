# Hardening of what the packages ship, as Debian builds its own packages (dpkg-buildflags with
# hardening=+all): checked buffer functions where the compiler can see the sizes
# (_FORTIFY_SOURCE, which needs optimisation, so not in Debug builds nor under the sanitizers,
# which check more), stack protector, stack clash protection, relocations read-only after
# start-up and every symbol bound at load (relro and now). Compiler options on the program, the
# plug-in and the static libraries they are made of (r10_library records them); tests and tools
# are not shipped and keep their objects. Included after the folders (by cmake/Install.cmake): it
# needs their targets.
set(R10_ENDURECIMENTO -fstack-protector-strong -fstack-clash-protection)
if(NOT R10_SANITIZE)
  list(APPEND R10_ENDURECIMENTO $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
get_property(R10_ALVOS_PRODUTO GLOBAL PROPERTY R10_ALVOS_PRODUTO)
foreach(alvo IN LISTS R10_ALVOS_PRODUTO ITEMS r10_carga r10_registro_ph r10)
  target_compile_options(${alvo} PRIVATE ${R10_ENDURECIMENTO})
  target_link_options(${alvo} PRIVATE LINKER:-z,relro LINKER:-z,now)
endforeach()
