// Installs or removes the test installation of the office suite on the Wine machine, for the
// demo and for trying Patch by hand:  suite_tool install | remove | where
#include <cstdio>
#include <cstring>

#include "tests/support/suite_fixture.h"

int main(int argc, char** argv)
{
    const char* verb = argc > 1 ? argv[1] : "";
    if (std::strcmp(verb, "remove") == 0) {
        RemoveSuite();
        return 0;
    }
    if (std::strcmp(verb, "install") == 0) {
        std::printf("%s\n", InstallSuite().c_str());
        return 0;
    }
    if (std::strcmp(verb, "where") == 0) {
        std::printf("%s\n", FixtureInstallDir().c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: suite_tool install|remove|where\n");
    return 2;
}
