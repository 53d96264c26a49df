// Plays the user for the demo when nobody can: on a display of its own (Xvfb) it waits for
// Patch's dialogs and boxes, keeps each up long enough to be seen in its picture, presses OK,
// and ends when the expected number of boxes was handled or the time ran out.
//   demo_robot <picture folder> <boxes> <seconds>
#include <cstdio>
#include <cstdlib>

#include "tests/support/host_paths.h"
#include "tests/support/user_robot.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: demo_robot <picture folder> <boxes> <seconds>\n");
        return 2;
    }
    RobotOptions options;
    options.anyProcess = true;
    options.pictureFolder = WindowsPathOfHostFile(argv[1]);
    UserRobot robot(options);
    // Every box stays up for a moment, so that its picture shows it settled.
    robot.Plan({{"", 0, 1500}, {"", 0, 1500}, {"", 0, 1500}, {"", 0, 1500}});
    const bool done = robot.WaitForBoxes(static_cast<size_t>(std::atoi(argv[2])),
                                         static_cast<DWORD>(std::atoi(argv[3])) * 1000);
    for (const SeenBox& box : robot.Seen()) {
        std::printf("box: %s | %s | pressed %d | %s\n", box.caption.c_str(), box.text.c_str(), box.pressed,
                    box.picture.c_str());
    }
    return done ? 0 : 1;
}
