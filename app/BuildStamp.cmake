# Writes the build stamp source OUT: the moment of this build in the compiler's __DATE__ and
# __TIME__ forms. Run whenever any library of the program was rebuilt.
string(TIMESTAMP date "%b %d %Y")
string(TIMESTAMP time "%H:%M:%S")
file(WRITE "${OUT}.tmp"
  "// Written by the build (app/BuildStamp.cmake); do not edit.\n"
  "extern const char zemraBuildDate[] = \"${date}\";\n"
  "extern const char zemraBuildTime[] = \"${time}\";\n")
file(RENAME "${OUT}.tmp" "${OUT}")
