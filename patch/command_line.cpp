/*
 * Splits a command line and picks the run mode from it: ArgumentText cuts off the program path,
 * SelectRunMode searches argument text for its keywords, and ProgramFolderFromCommandLine keeps
 * the path's folder instead.
 */
#include "patch/command_line.h"

#include "common/text/ascii.h"

RunModeChoice SelectRunMode(const std::string& arguments, bool upgradeMarkerExists)
{
    RunModeChoice choice;
    // Tested first, so "clean auto" gives Clean with silentMode 0 and autoMode false.
    if (arguments.find("clean") != std::string::npos) {
        choice.mode = RunMode::Clean;
        return choice;
    }
    if (arguments.find("auto") != std::string::npos) {
        choice.mode = RunMode::Unattended;
        choice.silentMode = 1;
        choice.autoMode = true;
        return choice;
    }
    // The marker alone sets silentMode but leaves autoMode false, which tells such a run from one
    // started with "auto".
    choice.silentMode = upgradeMarkerExists ? 1 : 0;
    choice.mode = upgradeMarkerExists ? RunMode::Unattended : RunMode::Confirm;
    return choice;
}

std::string ArgumentText(const std::string& commandLine)
{
    // The same split the C runtime makes for WinMain: a quoted program path ends at the next
    // quote, an unquoted one at the first blank.
    size_t pos = 0;
    while (pos < commandLine.size() && (commandLine[pos] == ' ' || commandLine[pos] == '\t')) ++pos;
    if (pos < commandLine.size() && commandLine[pos] == '"') {
        size_t close = commandLine.find('"', pos + 1);
        // A quote that is never closed makes the rest of the line the path, so the argument text
        // is empty.
        pos = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        while (pos < commandLine.size() && commandLine[pos] != ' ' && commandLine[pos] != '\t') ++pos;
    }
    while (pos < commandLine.size() && (commandLine[pos] == ' ' || commandLine[pos] == '\t')) ++pos;
    return commandLine.substr(pos);
}

std::string ProgramFolderFromCommandLine(const std::string& commandLine, LeadByteTest isLeadByte)
{
    const std::string line(Trim(commandLine));
    std::string program = line;
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        // The count leaves out both quotes: for "C:\P\x.exe" close is 11, 10 characters are taken,
        // and the folder becomes C:\P.
        program = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    size_t slash = FindLastDelimiter(program, '\\', isLeadByte);
    if (slash == std::string::npos) return std::string();
    return program.substr(0, slash);
}
