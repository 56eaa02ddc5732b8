# What `cmake --install` puts where, and the Debian package that CPack makes
# of it (`cpack --preset release`, or `cpack -G DEB` in a build folder).
include(GNUInstallDirs)

install(TARGETS orvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET orvan-cards)
  install(TARGETS orvan-cards RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Every manual page of man/, by its section.
foreach(section 1 5)
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/*.${section})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The user's guide beside the pages: its topics in guide/, and the pictures
# that guide/labels.md shows as ../labels.png and ../phone-list.png.
file(GLOB guide CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/guide/*.md)
install(FILES ${guide} DESTINATION ${CMAKE_INSTALL_DOCDIR}/guide)
file(GLOB pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/*.png)
install(FILES ${pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian looks for a package's licence at /usr/share/doc/<package>/copyright.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvan)
set(CPACK_PACKAGE_VENDOR "The PHONE BOOK ORVAN developers")
set(CPACK_PACKAGE_CONTACT "The PHONE BOOK ORVAN developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card-file phone book for an 80 x 25 text terminal")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The library packages the programs link against, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# orvan-cards sets its labels and phone list in DejaVu Sans; dpkg-shlibdeps
# adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Printing goes to lp when ORVAN_PRINTER is not set.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
# The summary above is the first line of the description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "PHONE BOOK ORVAN keeps address cards (home and work phone, name, date of\n\
birth, home and work address, a look-up code and a line of notes) in the\n\
folder it is started in. It pages through the cards on a card-shaped form,\n\
adds, edits, deletes, locates and sorts them, prints address labels and\n\
listings, and dials a card's number through a Hayes-compatible modem.")
include(CPack)

# The package test skips (status 77) where the Debian packaging tools are
# missing.
if(TEST package_test)
  set_tests_properties(package_test PROPERTIES SKIP_RETURN_CODE 77)
endif()
