#include "board_files.h"

#include "board_data.h"
#include "data_file.h"

#include <tuple>

namespace {

std::string readPairs(const std::string& path, std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    DataFile file = readDataFile(path.c_str());
    if (file.outcome != DataFileOutcome::read)
        return path + ": " + causeOf(file, kDataFileLimit);
    std::string fault = parseCoordinates(file.content.data(), file.content.size(), xs, ys);
    return fault.empty() ? fault : path + ": " + fault;
}

}  // namespace

std::string loadBoard(const std::string& gameFolder)
{
    clearBoardData();
    const std::string base = gameFolder + "/";
    for (auto [path, xs, ys] : {std::make_tuple(kTrackPath, &trackX, &trackY),
                                std::make_tuple(kRedFieldsPath, &redFieldX, &redFieldY),
                                std::make_tuple(kBlueFieldsPath, &blueFieldX, &blueFieldY)}) {
        std::string fault = readPairs(base + path, *xs, *ys);
        if (!fault.empty())
            return fault;
    }
    if (trackX.empty())
        return base + kTrackPath + ": no track";
    return {};
}
