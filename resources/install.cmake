# Installed layout: the programs in bin/, their data folder in share/sonaro/
# (instrument files and dictionary from data/, the manual), which a program
# finds as ../share/sonaro/ from its own folder; desktop entry, MIME type and
# icon where the desktop looks for them.
include(GNUInstallDirs)

set(SONARO_INSTALL_DATA_FOLDER ${CMAKE_INSTALL_DATADIR}/sonaro)

file(GLOB SONARO_INSTALL_MANUALS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/manual/manual_*.html)
install(FILES ${SONARO_INSTALL_MANUALS} DESTINATION ${SONARO_INSTALL_DATA_FOLDER})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/linux/sonaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/linux/sonaro-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/pictures/sonaro.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
