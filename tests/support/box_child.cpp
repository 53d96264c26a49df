// A tiny program of its own for the robot's tests: shows one message box and ends with the
// button pressed as its exit code, so a box of another process can be found, read and answered.
//
//   box_child FLAGS CAPTION TEXT     FLAGS: MessageBoxA's flags, a decimal number
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) return 255;
    UINT flags = static_cast<UINT>(std::strtoul(argv[1], nullptr, 10));
    return MessageBoxA(nullptr, argv[3], argv[2], flags);
}
