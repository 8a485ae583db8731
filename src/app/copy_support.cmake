# Puts the support folder next to the program: the guide page from the
# sources, and the window tests' screenshots of the guide (guide_*.png in the
# screenshots folder) in its images folder, where they have been taken already.
# Without screenshots the guide still opens; it shows its captions alone.
file(COPY "${SRC}/" DESTINATION "${DST}")
file(GLOB shots "${SHOTS}/guide_*.png")
if(shots)
  file(MAKE_DIRECTORY "${DST}/images")
  file(COPY ${shots} DESTINATION "${DST}/images")
endif()
