# Writes a file's bytes as a C++ array: cmake -DINPUT=file -DOUTPUT=header -DNAME=name -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}.\n#pragma once\n\nconst unsigned char ${NAME}[] = {\n    ${bytes}\n};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
