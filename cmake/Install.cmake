# `cmake --install build --prefix P` makes a working installation:
#
#   P/lib/velmora/           the program folder, laid out as build/bin is: velmora32, Vistoro,
#                            the mastering programs (WIZARD.EXE, cdforge32.exe), the string table,
#                            the help pages, icons/, magick/ and the database templates. The
#                            programs find their resources beside their own executable.
#   P/bin/velmora32, P/bin/Vistoro
#                            relative symbolic links into lib/velmora; a program started through
#                            one still finds its program folder, since the executable's own path
#                            is the link's target.
#   P/share/applications/velmora32.desktop
#   P/share/icons/hicolor/<N>x<N>/apps/velmora32.png     N = 16, 32, 48, 64, 128, 256
#   P/share/dbus-1/services/Vistoro.Document.service     the viewer's automation server, so a
#                            session bus that reads P/share starts the installed viewer on demand.
#
# The desktop entry and the service file name the installed programs by their full path, the
# prefix given at install time (without DESTDIR, which only stages the files).
set(VELMORA_INSTALL_PROGRAM_DIR lib/velmora)

install(TARGETS velmora32 Vistoro wizard_exe cdforge_exe
        RUNTIME DESTINATION ${VELMORA_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/program/ DESTINATION ${VELMORA_INSTALL_PROGRAM_DIR})
install(FILES ${VELMORA_TEMPLATE_FILES} DESTINATION ${VELMORA_INSTALL_PROGRAM_DIR})

# The desktop icons, scaled from the program's own icon.
set(VELMORA_ICON_SIZES 16 32 48 64 128 256)
set(icon_root ${CMAKE_BINARY_DIR}/desktop/icons/hicolor)
set(icon_files)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  list(APPEND icon_files ${icon_root}/${size}x${size}/apps/velmora32.png)
endforeach()
set(icon_source ${CMAKE_SOURCE_DIR}/resources/program/icons/velmora.png)
add_custom_command(OUTPUT ${icon_files}
  COMMAND mkicons ${icon_source} ${icon_root} velmora32 ${VELMORA_ICON_SIZES}
  DEPENDS mkicons ${icon_source}
  COMMENT "Scaling the desktop icons"
  VERBATIM)
add_custom_target(velmora_desktop_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_root} DESTINATION share/icons)

# The links, the desktop entry and the service file are written at install time, when the
# prefix is known.
set(desktop_template ${CMAKE_SOURCE_DIR}/resources/desktop/velmora32.desktop.in)
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(programs \"\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_PROGRAM_DIR}\")
  file(MAKE_DIRECTORY \"\${root}/bin\" \"\${root}/share/applications\"
                      \"\${root}/share/dbus-1/services\")
  foreach(program velmora32 Vistoro)
    message(STATUS \"Installing: \${root}/bin/\${program}\")
    file(CREATE_LINK ../${VELMORA_INSTALL_PROGRAM_DIR}/\${program} \"\${root}/bin/\${program}\"
         SYMBOLIC)
  endforeach()
  file(READ \"${desktop_template}\" entry)
  string(REPLACE \"@VELMORA_EXEC@\" \"\${programs}/velmora32\" entry \"\${entry}\")
  message(STATUS \"Installing: \${root}/share/applications/velmora32.desktop\")
  file(WRITE \"\${root}/share/applications/velmora32.desktop\" \"\${entry}\")
  # The same text the viewer writes when it registers itself (platform/automation/VistoroBus).
  message(STATUS \"Installing: \${root}/share/dbus-1/services/Vistoro.Document.service\")
  file(WRITE \"\${root}/share/dbus-1/services/Vistoro.Document.service\"
       \"[D-BUS Service]\\nName=Vistoro.Document\\nExec=\\\"\${programs}/Vistoro\\\" /Embedding\\n\")
")
