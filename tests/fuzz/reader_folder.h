// What both readers' fuzz targets share: a private game folder whose data file the reader
// under test opens, a silenced standard output, and a check that ends the run on a fault.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline char readerFolder[] = "/tmp/mox-reader-fuzz-XXXXXX";
inline std::string readerDataFile;

// Called once from LLVMFuzzerInitialize with the data file the reader opens.
inline void enterReaderFolder(const char* dataFile)
{
    readerDataFile = dataFile;
    // The reader prints a line per run and may log; keep both out of the way.
    if (!mkdtemp(readerFolder) || chdir(readerFolder) != 0 || mkdir("data", 0700) != 0)
        std::abort();
    std::atexit([] {
        std::remove(readerDataFile.c_str());
        std::remove("data/log.txt");
        rmdir("data");
        rmdir(readerFolder);
    });
    std::freopen("/dev/null", "w", stdout);
}

// Writes one input as the reader's data file.
inline void writeReaderFile(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(readerDataFile.c_str(), "wb");
    require(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);
}
