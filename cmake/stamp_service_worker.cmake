# Writes the site's service worker from its template: the list of the site's files and a version
# made of their contents, so that any change to any of them is a new version.
#   cmake -DSITE_DIR=DIR -DTEMPLATE=FILE.in -DOUTPUT=FILE -DFILES=a,b,c -P stamp_service_worker.cmake
string(REPLACE "," ";" files "${FILES}")
list(SORT files)
set(digests "")
set(KELVOX_SITE_FILE_LIST "")
foreach(name ${files})
  file(SHA256 ${SITE_DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND KELVOX_SITE_FILE_LIST "\n  '${name}',")
endforeach()
string(APPEND KELVOX_SITE_FILE_LIST "\n")
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 KELVOX_SITE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
