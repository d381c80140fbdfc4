# The rules' sources, for the native build (rules/CMakeLists.txt), the browser build
# (web/CMakeLists.txt) and the fuzz targets alike; paths relative to rules/.
set(MOX_RULES_SOURCES board.cpp move_plan.cpp rules.cpp coordinates.cpp)
