# Installing Kestry Mouse (`cmake --install`, `make install`, DESTDIR honoured).
#
#   <prefix>/lib/kestry-mouse/          the programs, libptk.so and the files they
#                                       find beside their executable: config.xml,
#                                       device/, language/, skins/, the burn tool
#                                       folder and the repair script
#   <prefix>/bin/kestry-mouse[-cli]     relative links to the programs there; the
#                                       programs find their folder through
#                                       /proc/self/exe, which names the link's target
#   <prefix>/share/applications, icons, metainfo, man, doc
#   <prefix>/lib/udev/rules.d           the rule that lets the logged-in user open
#                                       the mouse and the receiver
include(GNUInstallDirs)

set(KM_APP_ID com.kestry.mouse)
set(KM_INSTALL_PKGLIBDIR lib/kestry-mouse CACHE STRING
  "Private folder of the programs and their files, relative to the prefix")
set(KM_INSTALL_UDEVRULESDIR lib/udev/rules.d CACHE STRING
  "udev rules folder, relative to the prefix (udev reads those of /usr and /usr/local)")
set(KM_HOMEPAGE_URL "https://www.example.com/kestry-mouse/" CACHE STRING "Home page of the program")
set(KM_PACKAGE_MAINTAINER "Kestry Mouse developers <kestry-mouse@example.com>" CACHE STRING
  "Maintainer of the Debian package")

add_subdirectory(${CMAKE_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)
set(km_pkg ${CMAKE_BINARY_DIR}/packaging)

# The programs and the library. Installed copies look for libptk.so beside
# themselves, as the ones in build/bin do.
set(km_programs kestry-mouse-cli)
if(TARGET kestry-mouse)
  list(PREPEND km_programs kestry-mouse)
endif()
set_target_properties(${km_programs} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${km_programs} ptk
  RUNTIME DESTINATION ${KM_INSTALL_PKGLIBDIR}
  LIBRARY DESTINATION ${KM_INSTALL_PKGLIBDIR})

# The files beside the executable, from build/bin.
install(FILES ${KM_BIN_DIR}/config.xml DESTINATION ${KM_INSTALL_PKGLIBDIR})
install(DIRECTORY ${KM_BIN_DIR}/device ${KM_BIN_DIR}/language DESTINATION ${KM_INSTALL_PKGLIBDIR})
install(DIRECTORY ${KM_BIN_DIR}/skins/theme1 ${KM_BIN_DIR}/skins/theme1@2x
  DESTINATION ${KM_INSTALL_PKGLIBDIR}/skins)
# The firmware burn tool folder and the repair script, as the build left them
# (with their permissions), when it made them.
install(CODE "
  set(km_dest \"\${CMAKE_INSTALL_PREFIX}/${KM_INSTALL_PKGLIBDIR}\")
  if(IS_DIRECTORY \"${KM_BIN_DIR}/FwFlash\")
    file(INSTALL \"${KM_BIN_DIR}/FwFlash\" DESTINATION \"\${km_dest}\" USE_SOURCE_PERMISSIONS)
  endif()
  file(GLOB km_repair \"${KM_BIN_DIR}/DfuRepair*\")
  if(km_repair)
    file(INSTALL \${km_repair} DESTINATION \"\${km_dest}\" USE_SOURCE_PERMISSIONS)
  endif()
")

# Links in bin/, relative so that the installed tree can move as a whole.
foreach(program ${km_programs})
  set(link ${CMAKE_BINARY_DIR}/install-links/${program})
  file(RELATIVE_PATH target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${KM_INSTALL_PKGLIBDIR}/${program})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop integration: the launcher, its icon and the AppStream file come with
# the program; the manual pages with each program.
if(TARGET kestry-mouse)
  install(FILES packaging/${KM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${km_pkg}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${km_pkg}/${KM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
foreach(program ${km_programs})
  install(FILES ${km_pkg}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES packaging/70-kestry-mouse.rules DESTINATION ${KM_INSTALL_UDEVRULESDIR})
install(FILES ${km_pkg}/debian/copyright ${km_pkg}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestry-mouse)
install(FILES packaging/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kestry-mouse)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
