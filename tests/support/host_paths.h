#pragma once
// The Windows path of a file of the Linux host that runs the tests under Wine.

#include <string>

// "Z:\..." for a Unix path such as one of the build folder; the text unchanged when not under Wine.
std::string WindowsPathOfHostFile(const std::string& unixPath);

// A symbolic link made on the Linux side, which Wine shows as a folder with the reparse-point
// attribute, as Windows shows a junction (Wine 8's CreateSymbolicLinkA makes nothing, and no Win32
// call of Wine 8 removes such a link: RemoveDirectoryA and DeleteFileA act on its target). The
// host's ln makes it and rm, without -r, removes it again when the object goes, and only it.
class HostLink {
public:
    HostLink(const std::string& target, const std::string& link);
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // Whether the link is there and shows as a reparse point.
    bool made() const { return made_; }

private:
    std::string linkUnix_;
    bool made_ = false;
};
