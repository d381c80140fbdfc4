/*
 * Reads the three board files without asking for write access, parses each as coordinate pairs
 * into its own x and y lists, and builds a Board from all six lists. The caller's board changes
 * only when every file parsed and the track is not empty.
 */
#include "board_files.h"

#include "coordinates.h"
#include "data_file.h"
#include "file_names.h"

namespace {

std::string readPairs(const std::string& path, std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    DataFile file = readDataFileReadOnly(path.c_str());
    if (file.outcome != DataFileOutcome::read)
        return path + ": " + causeOf(file, kDataFileLimit);
    std::string fault = parseCoordinates(file.content.data(), file.content.size(), xs, ys);
    return fault.empty() ? fault : path + ": " + fault;
}

}  // namespace

std::string loadBoard(const std::string& gameFolder, Board& board)
{
    const std::string base = gameFolder + "/";
    // Lists 2i and 2i+1 hold file i's x and y values: 0-1 track, 2-3 red, 4-5 blue, passed to
    // boardFromLists in that order.
    std::vector<int32_t> lists[6];
    const char* paths[] = {kTrackPath, kRedFieldsPath, kBlueFieldsPath};
    for (int i = 0; i < 3; ++i) {
        std::string fault = readPairs(base + paths[i], lists[2 * i], lists[2 * i + 1]);
        if (!fault.empty())
            return fault;
    }
    Board read = boardFromLists(lists[0], lists[1], lists[2], lists[3], lists[4], lists[5]);
    if (read.track.empty())
        return base + kTrackPath + ": no track";
    board = std::move(read);
    return {};
}
