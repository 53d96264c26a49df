// packcheck <pack folder>: stops a pack build, with one line per problem on standard error, when
// the folder is not one Patch can install as written. Exit 0: the pack is good; 1: problems were
// found; 2: a wrong command line.
#include <cstdio>

#include "tools/packcheck/pack_check.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: packcheck <pack folder>\n");
        return 2;
    }
    const std::vector<std::string> problems = CheckPackFolder(argv[1]);
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "packcheck: %zu problem(s) in the pack folder %s\n", problems.size(), argv[1]);
        return 1;
    }
    return 0;
}
