# filesend_sha256: SHA-256 from OpenSSL on Linux and from the system's CNG
# (BCrypt) on Windows, behind one interface (sha256_digest.h).
add_library(filesend_sha256 STATIC ${CMAKE_CURRENT_LIST_DIR}/sha256_digest_hex.cpp)
target_link_libraries(filesend_sha256 PUBLIC filesend_options)
if(WIN32)
  target_sources(filesend_sha256 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sha256_digest_windows.cpp)
  target_link_libraries(filesend_sha256 PRIVATE bcrypt)
else()
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  target_sources(filesend_sha256 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sha256_digest_openssl.cpp)
  target_link_libraries(filesend_sha256 PRIVATE OpenSSL::Crypto)
endif()
