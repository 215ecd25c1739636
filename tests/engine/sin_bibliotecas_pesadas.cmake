# Fails when the application library needs, at load time, one of the libraries the program
# loads only on demand (through its parts): Qt Multimedia, the secret service's client,
# OpenSSL's libcrypto or ZXing.
execute_process(COMMAND readelf -d "${BIBLIOTECA}" OUTPUT_VARIABLE dinamica RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf no pudo leer ${BIBLIOTECA}")
endif()
string(REGEX MATCHALL "NEEDED[^\n]*" necesarias "${dinamica}")
if(NOT necesarias)
  message(FATAL_ERROR "la biblioteca no dice qué necesita: ${BIBLIOTECA}")
endif()
foreach(pesada libQt6Multimedia libqt6keychain libcrypto libZXing)
  foreach(linea IN LISTS necesarias)
    if(linea MATCHES "${pesada}")
      message(FATAL_ERROR "la biblioteca de la aplicación carga al iniciar ${linea}")
    endif()
  endforeach()
endforeach()
message(STATUS "sin bibliotecas pesadas al iniciar: ${BIBLIOTECA}")
