// Prints where the running program keeps its call log.
#include <cstdio>

#include "records/DataFiles.h"

int main() {
    std::printf("%s\n", DataFilePath(".CallLog").c_str());
    return 0;
}
